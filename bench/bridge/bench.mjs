// The bridge in browser mode: round-trip latency of `greet` and throughput of a 10 MB reply over the WebSocket,
// against a plain loopback WebSocket server in node that answers the same frames (the transport's floor).
//
//   node bench/bridge/bench.mjs [--calls 2000] [--big 20]
//
// Needs build/vexorin-ide (make build). Prints medians of many calls; nothing leaves 127.0.0.1.
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { connectRaw, startServer } from '../../tests/e2e/harness.mjs';

const arg = (name, dflt) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};
const CALLS = arg('--calls', 2000);
const BIG_CALLS = arg('--big', 20);
const BIG = 10 * 1024 * 1024;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function timeCalls(n, once) {
  const times = [];
  for (let i = 0; i < n; i++) {
    const t0 = process.hrtime.bigint();
    await once(i);
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return times;
}

// The peer: a loopback WebSocket server that answers a greet frame with the same reply text and a "big"
// frame with the same 10 MB reply the IDE sends, prepared once.
function serverFrame(text) {
  const body = Buffer.from(text);
  let head;
  if (body.length < 126) head = Buffer.from([0x81, body.length]);
  else if (body.length < 65536) ((head = Buffer.from([0x81, 126, 0, 0])), head.writeUInt16BE(body.length, 2));
  else ((head = Buffer.alloc(10)), (head[0] = 0x81), (head[1] = 127), head.writeBigUInt64BE(BigInt(body.length), 2));
  return Buffer.concat([head, body]);
}

async function startPeer(bigReplyText) {
  const server = createServer();
  server.on('upgrade', (req, socket) => {
    const accept = createHash('sha1')
      .update(req.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11')
      .digest('base64');
    socket.write(
      'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
        `Sec-WebSocket-Accept: ${accept}\r\nSec-WebSocket-Protocol: ${req.headers['sec-websocket-protocol']}\r\n\r\n`,
    );
    let buf = Buffer.alloc(0);
    socket.on('data', (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      while (buf.length >= 2) {
        const opcode = buf[0] & 0x0f;
        let len = buf[1] & 0x7f;
        let pos = 2;
        if (len === 126) ((len = buf.readUInt16BE(2)), (pos = 4));
        else if (len === 127) ((len = Number(buf.readBigUInt64BE(2))), (pos = 10));
        if (buf.length < pos + 4 + len) return;
        const mask = buf.subarray(pos, pos + 4);
        const data = Buffer.from(buf.subarray(pos + 4, pos + 4 + len));
        buf = buf.subarray(pos + 4 + len);
        for (let i = 0; i < data.length; i++) data[i] ^= mask[i & 3];
        if (opcode === 8) return void socket.end();
        if (opcode !== 1) continue;
        const call = JSON.parse(data.toString('utf8'));
        const value =
          call.cmd === 'greet'
            ? JSON.stringify(`Hello, ${call.args.name}! You've been greeted from C++!`)
            : bigReplyText;
        socket.write(serverFrame(`{"id":${call.id},"ok":true,"value":${value}}`));
      }
    });
    socket.on('error', () => {});
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const port = server.address().port;
  return { port, token: 'peer', origin: `http://127.0.0.1:${port}`, close: () => server.close() };
}

async function measure(label, target, bigArgs) {
  const c = await connectRaw(target, { protocol: `vexorin.${target.token}` });
  await timeCalls(200, (i) => c.call('greet', { name: 'w' + i })); // warm-up
  const greet = await timeCalls(CALLS, (i) => c.call('greet', { name: 'bench' + i }));
  let bytes = 0;
  const big = await timeCalls(BIG_CALLS, async () => {
    // The whole reply frame is in; decoding it is the client's business and is left out.
    const m = await c.callRaw('read_file_content', bigArgs);
    if (!m.data.subarray(0, 40).toString('latin1').includes('"ok":true'))
      throw new Error(`${label}: ${m.text.slice(0, 200)}`);
    bytes = m.data.length;
  });
  c.close();
  const mb = bytes / (1024 * 1024);
  const bigMs = median(big);
  console.log(
    `${label.padEnd(26)} greet median ${median(greet).toFixed(3)} ms (${CALLS} calls)   ` +
      `10 MB reply frame median ${bigMs.toFixed(1)} ms = ${(mb / (bigMs / 1000)).toFixed(0)} MB/s (${BIG_CALLS} calls)`,
  );
}

const dir = mkdtempSync(join(tmpdir(), 'vexorin-bench-'));
const file = join(dir, 'big.txt');
// 10 MB of printable text with line breaks, as a large source file would be.
const line = 'let 值 = "abcdefghijklmnopqrstuvwxyz0123456789";\n';
writeFileSync(file, line.repeat(Math.ceil(BIG / Buffer.byteLength(line))).slice(0, BIG));

const ide = await startServer();
try {
  // The IDE reads the file itself; the peer answers with the same reply text, prepared beforehand.
  const probe = await connectRaw(ide);
  const reply = await probe.call('read_file_content', { path: file });
  probe.close();
  if (!reply.ok) throw new Error('read_file_content failed: ' + reply.error);
  const peer = await startPeer(JSON.stringify(reply.value));
  try {
    console.log(`bridge round trips over ws://127.0.0.1 (node ${process.version})`);
    await measure('vexorin-ide --serve', ide, { path: file });
    await measure('peer: node loopback echo', peer, {});
  } finally {
    peer.close();
  }
} finally {
  await ide.stop();
  rmSync(dir, { recursive: true, force: true });
}

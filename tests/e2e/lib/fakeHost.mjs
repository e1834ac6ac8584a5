// A stand-in for the native side in browser mode: serves build/dist over HTTP on 127.0.0.1 the way the asset
// server does (unknown paths answer the page document) and speaks the page bridge's WebSocket protocol on /ipc,
// recording every call and answering it from a table of handlers.
import { createHash, randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
};

function encodeFrame(text) {
  const body = Buffer.from(text);
  let head;
  if (body.length < 126) head = Buffer.from([0x81, body.length]);
  else if (body.length < 65536) {
    head = Buffer.alloc(4);
    head[0] = 0x81;
    head[1] = 126;
    head.writeUInt16BE(body.length, 2);
  } else {
    head = Buffer.alloc(10);
    head[0] = 0x81;
    head[1] = 127;
    head.writeBigUInt64BE(BigInt(body.length), 2);
  }
  return Buffer.concat([head, body]);
}

// Splits client frames (always masked) out of a buffer; returns the frames and what is left.
function decodeFrames(buffer) {
  const frames = [];
  let offset = 0;
  while (buffer.length - offset >= 2) {
    const opcode = buffer[offset] & 0x0f;
    let len = buffer[offset + 1] & 0x7f;
    let pos = offset + 2;
    if (len === 126) {
      if (buffer.length < pos + 2) break;
      len = buffer.readUInt16BE(pos);
      pos += 2;
    } else if (len === 127) {
      if (buffer.length < pos + 8) break;
      len = Number(buffer.readBigUInt64BE(pos));
      pos += 8;
    }
    if (buffer.length < pos + 4 + len) break;
    const mask = buffer.subarray(pos, pos + 4);
    const data = Buffer.from(buffer.subarray(pos + 4, pos + 4 + len));
    for (let i = 0; i < data.length; i++) data[i] ^= mask[i % 4];
    frames.push({ opcode, data });
    offset = pos + 4 + len;
  }
  return { frames, rest: buffer.subarray(offset) };
}

export async function startFakeHost({ dist, handlers = {} }) {
  const token = randomBytes(16).toString('hex');
  const calls = [];
  const sockets = new Set();
  // The page subscribes to events before the host sends them, as with the real bridge.
  let listenId = 0;
  const table = { 'plugin:event|listen': () => ++listenId, 'plugin:event|unlisten': () => null, ...handlers };

  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/\/$/, '') || '/index.html';
    const file = normalize(join(dist, path));
    let body;
    let type;
    try {
      if (!file.startsWith(dist)) throw new Error('outside');
      body = await readFile(file);
      type = TYPES[extname(file)] ?? 'application/octet-stream';
    } catch {
      body = await readFile(join(dist, 'index.html'));
      type = TYPES['.html'];
    }
    res.writeHead(200, { 'content-type': type });
    res.end(body);
  });

  server.on('upgrade', (req, socket) => {
    const protocols = String(req.headers['sec-websocket-protocol'] ?? '')
      .split(',')
      .map((p) => p.trim());
    if (new URL(req.url, 'http://x').pathname !== '/ipc' || !protocols.includes('vexorin.' + token)) {
      socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
      return;
    }
    const accept = createHash('sha1')
      .update(req.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11')
      .digest('base64');
    socket.write(
      'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
        `Sec-WebSocket-Accept: ${accept}\r\nSec-WebSocket-Protocol: vexorin.${token}\r\n\r\n`,
    );
    sockets.add(socket);
    let pending = Buffer.alloc(0);
    socket.on('data', async (chunk) => {
      const { frames, rest } = decodeFrames(Buffer.concat([pending, chunk]));
      pending = rest;
      for (const { opcode, data } of frames) {
        if (opcode === 8) {
          socket.end();
          return;
        }
        if (opcode !== 1) continue;
        const msg = JSON.parse(data.toString('utf8'));
        calls.push({ cmd: msg.cmd, args: msg.args ?? {} });
        const handler = table[msg.cmd];
        let reply;
        try {
          if (!handler) throw '该功能尚未实现';
          reply = { id: msg.id, ok: true, value: (await handler(msg.args ?? {})) ?? null };
        } catch (e) {
          reply = { id: msg.id, ok: false, error: typeof e === 'string' ? e : String(e?.message ?? e) };
        }
        if (!socket.destroyed) socket.write(encodeFrame(JSON.stringify(reply)));
      }
    });
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => sockets.delete(socket));
  });

  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/#token=${token}`,
    origin: `http://127.0.0.1:${port}`,
    calls,
    handlers: table,
    connected: () => sockets.size > 0,
    emit(event, payload) {
      for (const s of sockets) s.write(encodeFrame(JSON.stringify({ event, payload })));
    },
    async close() {
      for (const s of sockets) s.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

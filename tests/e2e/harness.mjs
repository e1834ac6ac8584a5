// The end-to-end harness: the real build/vexorin-ide in browser mode, Debian's Chromium, and a raw WebSocket
// client for what a browser cannot send (wrong Host, no Origin, bad frames). Builds nothing.
//
//   const s = await startServer();            // {url, origin, port, token, stop(), exited}
//   const b = await launchBrowser();          // lib/browser.mjs: fresh profile, the required flags
//   const c = await connectRaw(s);            // {status, call(cmd,args), next(), close()}
//   await withSession(async ({ server, browser }) => { … });   // stops both, even when the body throws
//
// Every started process is killed with its process group when the test process exits, however it exits.
import { spawn } from 'node:child_process';
import { randomBytes, createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from './lib/browser.mjs';

export { launchBrowser };

export const ROOT = join(import.meta.dirname, '..', '..');
export const BINARY = join(ROOT, 'build', 'vexorin-ide');
export const DIST = join(ROOT, 'build', 'dist');

const running = new Set();
process.on('exit', () => {
  for (const child of running) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {}
  }
});

// Starts `vexorin-ide --serve` with its own HOME and XDG folders; resolves once it printed its address.
export async function startServer({ args = [], env = {} } = {}) {
  const home = mkdtempSync(join(tmpdir(), 'vexorin-e2e-'));
  const dirs = {
    HOME: join(home, 'home'),
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_STATE_HOME: join(home, 'state'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  const child = spawn(BINARY, ['--serve', '--port', '0', ...args], {
    env: { ...process.env, ...dirs, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true, // its own process group, so stop() reaches its children too
  });
  running.add(child);
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) =>
    child.on('exit', (code, signal) => {
      running.delete(child);
      resolve({ code, signal });
    }),
  );
  const line = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('no address line within 10 s; stderr: ' + stderr)), 10000);
    child.stdout.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        resolve(out.slice(0, nl));
      }
    });
    exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`vexorin-ide exited with ${code} before serving; stderr: ${stderr}`));
    });
  });
  const m = /^serving http:\/\/127\.0\.0\.1:(\d+)\/#token=([0-9a-f]{32})$/.exec(line);
  if (!m) throw new Error('unexpected address line: ' + JSON.stringify(line));
  const port = Number(m[1]);
  let stopped = null;
  return {
    line,
    port,
    token: m[2],
    origin: `http://127.0.0.1:${port}`,
    url: `http://127.0.0.1:${port}/#token=${m[2]}`,
    pid: child.pid,
    home: dirs.HOME,
    exited,
    stderr: () => stderr,
    // SIGTERM, then SIGKILL to the whole group after `grace` ms; resolves with how it ended.
    stop(signal = 'SIGTERM', grace = 5000) {
      if (stopped) return stopped;
      stopped = (async () => {
        try {
          process.kill(child.pid, signal);
        } catch {}
        const timer = setTimeout(() => {
          try {
            process.kill(-child.pid, 'SIGKILL');
          } catch {}
        }, grace);
        const result = await exited;
        clearTimeout(timer);
        try {
          process.kill(-child.pid, 'SIGKILL'); // anything the server left in its group
        } catch {}
        rmSync(home, { recursive: true, force: true });
        return result;
      })();
      return stopped;
    },
  };
}

// Runs `fn` with a server and a browser; both are stopped afterwards, also when `fn` throws.
export async function withSession(fn, { server: serverOptions } = {}) {
  const server = await startServer(serverOptions);
  let browser = null;
  try {
    browser = await launchBrowser();
    return await fn({ server, browser, page: browser.page });
  } finally {
    if (browser) await browser.close().catch(() => {});
    await server.stop();
  }
}

// ---- the page under test ---------------------------------------------------------------------------

// frontend/base/host.ts as the browser runs it.
export async function hostModuleSource() {
  const ts = (await import('typescript')).default;
  const source = readFileSync(join(ROOT, 'frontend', 'base', 'host.ts'), 'utf8');
  return ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  }).outputText;
}

// A page of our own on the server's origin that loads the real host module as `window.host`, so tests drive
// the bridge from a page without depending on the application's UI. The document itself comes from the
// server (Chromium lets only a loopback document open a loopback WebSocket); the application's scripts are
// held back and the module is handed in at /__e2e__/host.js.
export async function openProbePage(page, server) {
  const js = await hostModuleSource();
  await page.route(`${server.origin}/assets/**`, (route) => route.abort());
  await page.route(`${server.origin}/__e2e__/host.js`, (route) =>
    route.fulfill({ contentType: 'text/javascript', body: js }),
  );
  // Leaving the page for a link's address would end the test; outside addresses answer empty instead.
  await page.route('https://example.org/**', (route) => route.fulfill({ contentType: 'text/html', body: 'outside' }));
  await page.goto(`${server.origin}/__e2e__/probe#token=${server.token}`);
  // The module's address is an argument: page tests that load this file through Vitest's transform (which
  // resolves every literal import it finds) leave the browser's own import alone.
  await page.evaluate(async (hostModule) => {
    document.body.innerHTML =
      '<a id="out" href="https://example.org/docs" target="_blank">docs</a> ' +
      '<a id="same" href="https://example.org/same">same</a> ' +
      '<a id="file" href="file:///etc/hostname" target="_blank">file</a>';
    window.host = await import(/* @vite-ignore */ hostModule);
  }, '/__e2e__/host.js');
}

// ---- a raw WebSocket client ------------------------------------------------------------------------

function frame(opcode, payload) {
  const body = Buffer.isBuffer(payload) ? payload : Buffer.from(payload);
  const mask = randomBytes(4);
  let head;
  if (body.length < 126) {
    head = Buffer.from([0x80 | opcode, 0x80 | body.length]);
  } else if (body.length < 65536) {
    head = Buffer.alloc(4);
    head[0] = 0x80 | opcode;
    head[1] = 0x80 | 126;
    head.writeUInt16BE(body.length, 2);
  } else {
    head = Buffer.alloc(10);
    head[0] = 0x80 | opcode;
    head[1] = 0x80 | 127;
    head.writeBigUInt64BE(BigInt(body.length), 2);
  }
  const masked = Buffer.alloc(body.length);
  for (let i = 0; i < body.length; i++) masked[i] = body[i] ^ mask[i & 3];
  return Buffer.concat([head, mask, masked]);
}

// Opens ws://127.0.0.1:PORT/ipc by hand. `protocol`, `origin` and `host` default to the right ones;
// pass null to leave a header out. Resolves with {status} for a refused upgrade, or with a connection.
export function connectRaw(
  server,
  { protocol = `vexorin.${server.token}`, origin = server.origin, host, path = '/ipc' } = {},
) {
  const headers = {
    Connection: 'Upgrade',
    Upgrade: 'websocket',
    'Sec-WebSocket-Version': '13',
    'Sec-WebSocket-Key': randomBytes(16).toString('base64'),
    Host: host ?? `127.0.0.1:${server.port}`,
  };
  if (protocol !== null) headers['Sec-WebSocket-Protocol'] = protocol;
  if (origin !== null) headers.Origin = origin;
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port: server.port, path, headers, setHost: false });
    req.on('response', (res) => {
      res.resume();
      resolve({ status: res.statusCode });
    });
    req.on('error', reject);
    req.on('upgrade', (res, socket, head) => {
      const accept = createHash('sha1')
        .update(headers['Sec-WebSocket-Key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11')
        .digest('base64');
      if (res.headers['sec-websocket-accept'] !== accept) return reject(new Error('bad Sec-WebSocket-Accept'));
      resolve(rawConnection(socket, head, res));
    });
    req.end();
  });
}

// A text frame; decoded only when asked, since decoding dominates for a 10 MB reply.
function textMessage(data) {
  let text;
  let json;
  return {
    type: 'text',
    data,
    // The call id a reply starts with, read without decoding the rest.
    id: Number(/^\{"id":(\d+)/.exec(data.subarray(0, 32).toString('latin1'))?.[1] ?? NaN),
    get text() {
      return (text ??= data.toString('utf8'));
    },
    get json() {
      return (json ??= JSON.parse(this.text));
    },
  };
}

function rawConnection(socket, head, res) {
  let buffer = Buffer.from(head);
  const inbox = [];
  const waiters = [];
  let closeInfo = null;
  let nextId = 1;
  const deliver = (m) => (waiters.length ? waiters.shift()(m) : inbox.push(m));
  // Chunks are joined only once a whole frame is in, so a 10 MB reply costs one copy, not hundreds.
  let parts = [];
  let queued = 0;
  let need = 2;
  socket.on('data', (chunk) => {
    parts.push(chunk);
    queued += chunk.length;
    if (queued < need) return;
    buffer = Buffer.concat([buffer, ...parts]);
    parts = [];
    queued = 0;
    for (;;) {
      need = 2 - buffer.length;
      if (need > 0) return;
      const opcode = buffer[0] & 0x0f;
      let len = buffer[1] & 0x7f;
      let pos = 2;
      if (len === 126) {
        need = 4 - buffer.length;
        if (need > 0) return;
        len = buffer.readUInt16BE(2);
        pos = 4;
      } else if (len === 127) {
        need = 10 - buffer.length;
        if (need > 0) return;
        len = Number(buffer.readBigUInt64BE(2));
        pos = 10;
      }
      if (buffer.length < pos + len) {
        need = pos + len - buffer.length;
        return;
      }
      const data = buffer.subarray(pos, pos + len);
      buffer = buffer.subarray(pos + len);
      if (opcode === 1) deliver(textMessage(data));
      else if (opcode === 2) deliver({ type: 'binary', data });
      else if (opcode === 8) {
        closeInfo = { code: data.length >= 2 ? data.readUInt16BE(0) : null, reason: data.subarray(2).toString('utf8') };
        deliver({ type: 'close', ...closeInfo });
      } else if (opcode === 9) socket.write(frame(10, data));
    }
  });
  socket.on('error', () => {});
  socket.on('close', () => {
    if (!closeInfo) deliver({ type: 'close', code: null, reason: '' });
    while (waiters.length) waiters.shift()({ type: 'close', code: null, reason: '' });
  });
  return {
    status: res.statusCode,
    protocol: res.headers['sec-websocket-protocol'],
    sendText: (text) => socket.write(frame(1, text)),
    sendBinary: (buf) => socket.write(frame(2, buf)),
    // Bytes as they are, for what no well-formed frame says (a header that announces more than is sent).
    sendRaw: (buf) => socket.write(buf),
    // The next frame from the server, in arrival order.
    next(timeout = 10000) {
      if (inbox.length) return Promise.resolve(inbox.shift());
      return new Promise((resolve, reject) => {
        const t = setTimeout(() => reject(new Error('no frame within ' + timeout + ' ms')), timeout);
        waiters.push((m) => {
          clearTimeout(t);
          resolve(m);
        });
      });
    },
    // Sends a call and waits for the reply, decoded (events on the way are kept for next()).
    async call(cmd, args = {}) {
      return (await this.callRaw(cmd, args)).json;
    },
    // The same, answering the reply frame itself (`data`, lazy `text` and `json`).
    async callRaw(cmd, args = {}) {
      const id = nextId++;
      socket.write(frame(1, JSON.stringify({ id, cmd, args })));
      const skipped = [];
      for (;;) {
        const m = await this.next();
        if (m.type === 'text' && m.id === id) {
          inbox.unshift(...skipped);
          return m;
        }
        if (m.type === 'close') throw new Error('closed while waiting for call ' + id);
        skipped.push(m);
      }
    },
    close() {
      if (socket.writable) socket.write(frame(8, Buffer.from([0x03, 0xe8])), () => socket.destroy());
      else socket.destroy();
    },
  };
}

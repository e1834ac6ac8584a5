// What the window's scheme answers the page, under Xvfb: a large module and a text with its type and length as
// header fields the page can read, byte for byte, and a module the page compiles as it streams in — first over a
// folder (the harness), then from the executable's own compressed table (the product, through the driver).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startDisplay, makeHome, makeDist, launchHarness, cleanup, buildDir, productBinary } from './window-lib.mjs';
import { startDriver, newSession } from './lib/webdriver.mjs';

let display, home;

before(async () => {
  display = await startDisplay();
  home = makeHome(display);
});

after(async () => {
  await cleanup();
  home?.remove();
});

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// A valid module of about 3 MB: the header, then one custom section "payload" of bytes that do not compress.
const PAYLOAD = 3 * 1024 * 1024 + 17;
function largeModule() {
  const payload = Buffer.alloc(PAYLOAD);
  for (let i = 0, x = 2463534242; i < payload.length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    payload[i] = x & 0xff;
  }
  const name = Buffer.from('payload');
  const body = Buffer.concat([Buffer.from([name.length]), name, payload]);
  const size = [];
  for (let n = body.length; ;) {
    const byte = n & 0x7f;
    n >>>= 7;
    size.push(n ? byte | 0x80 : byte);
    if (!n) break;
  }
  return Buffer.concat([Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 0]), Buffer.from(size), body]);
}

// Runs in the page: each path's status, header fields, length and digest; then the first path compiled as it
// streams in.
const probe = async (paths) => {
  const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
  const answers = [];
  for (const p of paths) {
    const reply = await fetch(p);
    const bytes = await reply.arrayBuffer();
    answers.push({
      path: p,
      status: reply.status,
      type: reply.headers.get('content-type'),
      length: reply.headers.get('content-length'),
      size: bytes.byteLength,
      sha256: hex(await crypto.subtle.digest('SHA-256', bytes)),
    });
  }
  let streamed;
  try {
    const module = await WebAssembly.compileStreaming(fetch(paths[0]));
    streamed = { sections: WebAssembly.Module.customSections(module, 'payload').map((s) => s.byteLength) };
  } catch (e) {
    streamed = { error: String(e) };
  }
  return { answers, streamed };
};

test('a folder’s large module and text: type and length as header fields, the same bytes, a streamed compile', async () => {
  const wasm = largeModule();
  const text = '包名 演示\n类 主程序\n结束 类\n'.repeat(2000);
  const dist = makeDist(home.root, `await r(await (${probe})(['/big.wasm', '/长文.vx']));`);
  writeFileSync(path.join(dist, 'big.wasm'), wasm);
  writeFileSync(path.join(dist, '长文.vx'), text);
  const run = launchHarness(home, dist);
  try {
    const { answers, streamed } = await run.report((rep) => (rep.answers ? rep : undefined), 90000);
    const bytes = Buffer.from(text);
    assert.deepEqual(answers, [
      {
        path: '/big.wasm',
        status: 200,
        type: 'application/wasm',
        length: String(wasm.length),
        size: wasm.length,
        sha256: sha256(wasm),
      },
      {
        path: '/长文.vx',
        status: 200,
        type: 'text/plain; charset=utf-8',
        length: String(bytes.length),
        size: bytes.length,
        sha256: sha256(bytes),
      },
    ]);
    assert.deepEqual(streamed, { sections: [PAYLOAD] });
  } finally {
    await run.stop();
  }
});

test('the compiler module from the executable’s table: its type and length, the same bytes, a streamed compile', async () => {
  const wasm = readFileSync(path.join(buildDir, 'dist', 'libvoxc', 'libvoxc.wasm'));
  const loader = readFileSync(path.join(buildDir, 'dist', 'libvoxc', 'libvoxc.js'));
  const driver = await startDriver(home.env);
  const ide = await newSession(driver, productBinary, ['--automation']);
  try {
    await ide.until(() => location.protocol === 'vexorin:' && document.getElementById('root'), 'the page', 60000);
    const { answers, streamed } = await ide.run(probe, ['/libvoxc/libvoxc.wasm', '/libvoxc/libvoxc.js']);
    assert.deepEqual(answers, [
      {
        path: '/libvoxc/libvoxc.wasm',
        status: 200,
        type: 'application/wasm',
        length: String(wasm.length),
        size: wasm.length,
        sha256: sha256(wasm),
      },
      {
        path: '/libvoxc/libvoxc.js',
        status: 200,
        type: 'text/javascript; charset=utf-8',
        length: String(loader.length),
        size: loader.length,
        sha256: sha256(loader),
      },
    ]);
    assert.deepEqual(streamed, { sections: [] });
    // The copy the page fetches in the module's place: gzip, decompressed by the page to the same bytes.
    const compressed = await ide.run(async (p) => {
      const reply = await fetch(p);
      const bytes = await new Response(reply.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
      const digest = await crypto.subtle.digest('SHA-256', bytes);
      const hex = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
      return { type: reply.headers.get('content-type'), sha256: hex };
    }, '/libvoxc/libvoxc.wasm.gz');
    assert.deepEqual(compressed, { type: 'application/gzip', sha256: sha256(wasm) });
  } finally {
    await ide.run(() => window.__VEXORIN_BRIDGE__.invoke('plugin:window|close')).catch(() => {});
    await ide.end().catch(() => {});
    driver.stop();
  }
});

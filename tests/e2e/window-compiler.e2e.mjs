// The page's workers in the real window under Xvfb. The compiler worker script runs as a module worker from the
// window's own scheme, loads the compiler module (its loader imported from an object URL, the wasm fetched and
// compiled beside it), posts the compiled module to the page, fetches the page's standard library and lints a file; the code editor's workers start the
// same way. The scheme serves the built page's files.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import path from 'node:path';
import { startDisplay, makeHome, makeDist, launchHarness, cleanup, buildDir } from './window-lib.mjs';

let display, home;

before(async () => {
  display = await startDisplay();
  home = makeHome(display);
});

after(async () => {
  await cleanup();
  home?.remove();
});

// The page's requests to a worker `worker`, each answered by the reply with its id.
const ASK = String.raw`
let next = 0;
const ask = (method, ...args) =>
  new Promise((resolve) => {
    const id = ++next;
    const on = (e) => {
      if (e.data.id !== id) return;
      worker.removeEventListener('message', on);
      resolve(e.data);
    };
    worker.addEventListener('message', on);
    worker.postMessage({ id, method, args });
  });
`;

test('the compiler worker starts from the window’s scheme and lints with the page’s library', async () => {
  const built = path.join(buildDir, 'dist');
  const workerScript = readdirSync(path.join(built, 'assets')).find((n) => /^compilerWorker-.*\.js$/.test(n));
  assert.ok(workerScript, 'the built page has its compiler worker');
  const script = String.raw`
const worker = new Worker('/assets/${workerScript}', { type: 'module' });
worker.addEventListener('error', (e) => r({ error: 'worker failed: ' + (e.message || e.type) }));
${ASK}
const init = await ask('init');
// The module the worker compiled, posted to the page as the main-thread copy asks for it.
const posted = (await ask('compiledModule')).result;
const handed = posted instanceof WebAssembly.Module ? WebAssembly.Module.exports(posted).length : String(posted);
const source = '包名 演示\n类 主程序\n\t方法 试()\n\t\t变量 乙 : 整数 = "一"\n\t结束 方法\n结束 类\n';
const config = { packageName: '演示', platform: 'html', debug: true };
const opened = await ask('openProject', config, [{ relativePath: 'src/主程序.vx', content: source }], []);
const lint = await ask('lintAll');
await r({ init, handed, opened, lint });
`;
  const dist = makeDist(home.root, script);
  mkdirSync(path.join(dist, 'assets'));
  cpSync(path.join(built, 'assets', workerScript), path.join(dist, 'assets', workerScript));
  cpSync(path.join(built, 'libvoxc'), path.join(dist, 'libvoxc'), { recursive: true });
  cpSync(path.join(built, 'stdlib'), path.join(dist, 'stdlib'), { recursive: true });
  // A library file the assets do not hold is answered with the page document: it is left out, and the
  // compiler misses the class it defines.
  rmSync(path.join(dist, 'stdlib', 'web', '网页.vx'));
  const run = launchHarness(home, dist);
  try {
    const answer = await run.report((rep) => (rep.init ? rep : undefined), 90000);
    assert.deepEqual(answer.init, { id: 1, result: true });
    const wasm = new WebAssembly.Module(readFileSync(path.join(built, 'libvoxc', 'libvoxc.wasm')));
    assert.equal(answer.handed, WebAssembly.Module.exports(wasm).length, 'the page got the worker’s module');
    assert.deepEqual(answer.opened, { id: 3, result: true });
    assert.deepEqual(
      answer.lint.result.map((d) => [d.uri, d.key, d.level]),
      [
        ['', 'enter.basic-type.missed', 'error'],
        ['src/主程序.vx', 'attr.var.initializer.type.not-match', 'error'],
      ],
    );
    assert.match(answer.lint.result[0].message, /"网页"/);
  } finally {
    await run.stop();
  }
});

test('the code editor’s five workers and its icon font come from the window’s scheme', async () => {
  const assets = path.join(buildDir, 'dist', 'assets');
  const workers = readdirSync(assets).filter((n) => /^(editor|json|css|html|ts)\.worker-.*\.js$/.test(n));
  const font = readdirSync(assets).find((n) => /^codicon-.*\.ttf$/.test(n));
  assert.equal(workers.length, 5, 'the built page has the editor library’s five workers');
  assert.ok(font, 'the built page has the editor’s icon font');
  const script = String.raw`
const started = await Promise.all(${JSON.stringify(workers)}.map(
  (name) =>
    new Promise((resolve) => {
      const worker = new Worker('/assets/' + name, { type: 'module' });
      worker.addEventListener('error', (e) => resolve(name + ': ' + (e.message || e.type)));
      setTimeout(() => (worker.terminate(), resolve(name + ': started')), 1500);
    }),
));
const served = await Promise.all(${JSON.stringify([...workers, font])}.map(async (name) => {
  const reply = await fetch('/assets/' + name);
  return name + ' ' + reply.status + ' ' + (await reply.arrayBuffer()).byteLength;
}));
await r({ started, served });
`;
  const dist = makeDist(home.root, script);
  mkdirSync(path.join(dist, 'assets'));
  for (const name of [...workers, font]) cpSync(path.join(assets, name), path.join(dist, 'assets', name));
  const run = launchHarness(home, dist);
  try {
    const answer = await run.report((rep) => (rep.started || rep.error ? rep : undefined), 90000);
    assert.deepEqual(
      answer.started,
      workers.map((name) => `${name}: started`),
    );
    assert.deepEqual(
      answer.served,
      [...workers, font].map((name) => `${name} 200 ${statSync(path.join(assets, name)).size}`),
    );
  } finally {
    await run.stop();
  }
});

// The built page's first script starts the worker and relays the module's compressed copy to it. Here the copy
// is relayed from a folder the worker itself never looks in, so a module loaded tells that the relay carried it;
// without the copy there, the relay fails and the worker fetches the module itself.
test('the page’s first script hands the compiler worker its module, or the worker fetches it itself', async () => {
  const built = path.join(buildDir, 'dist');
  const first = readFileSync(path.join(built, 'index.html'), 'utf8').match(/<script>([\s\S]*?)<\/script>/)?.[1];
  assert.ok(first?.includes('libvoxc.wasm.gz'), 'the built page starts its compiler worker first');
  const relayedFrom = first.replace('/libvoxc/libvoxc.wasm.gz', '/relayed/libvoxc.wasm.gz');
  const workerScript = readdirSync(path.join(built, 'assets')).find((n) => /^compilerWorker-.*\.js$/.test(n));
  const script = String.raw`
const { worker, errors } = window.__vexorinCompilerWorker;
${ASK}
const init = await ask('init');
const loaded = await ask('isWasmLoaded');
await r({ init, loaded, errors: errors.length });
`;
  for (const relayed of [true, false]) {
    const dist = makeDist(home.root, script, { body: `<script>${relayedFrom}</script>` });
    mkdirSync(path.join(dist, 'assets'));
    cpSync(path.join(built, 'assets', workerScript), path.join(dist, 'assets', workerScript));
    mkdirSync(path.join(dist, 'libvoxc'));
    if (relayed) {
      mkdirSync(path.join(dist, 'relayed'));
      cpSync(path.join(built, 'libvoxc', 'libvoxc.wasm.gz'), path.join(dist, 'relayed', 'libvoxc.wasm.gz'));
    } else cpSync(path.join(built, 'libvoxc', 'libvoxc.wasm'), path.join(dist, 'libvoxc', 'libvoxc.wasm'));
    const run = launchHarness(home, dist);
    try {
      const answer = await run.report((rep) => (rep.init || rep.error ? rep : undefined), 90000);
      assert.deepEqual(
        answer,
        { init: { id: 1, result: true }, loaded: { id: 2, result: true }, errors: 0 },
        `relayed: ${relayed}`,
      );
    } finally {
      await run.stop();
    }
  }
});

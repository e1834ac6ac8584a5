// The compiler module in Chromium, loaded the way the page loads it: the loader fetched as text, imported from
// an object URL, and the factory given a locateFile that points at /libvoxc/; on the main thread and in a
// module worker.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { DIST, launchBrowser } from './lib/browser.mjs';
import { startFakeHost } from './lib/fakeHost.mjs';
import { stdlibFiles } from '../../libvoxc/bind/module.mjs';

// Runs in the page or in the worker: loads the module, lints a broken file, provokes a C++ error.
async function lintInModule({ origin, stdlib }) {
  const text = await (await fetch(new URL('/libvoxc/libvoxc.js', origin))).text();
  const url = URL.createObjectURL(new Blob([text], { type: 'application/javascript' }));
  const loaded = await import(url);
  URL.revokeObjectURL(url);
  const factory = loaded.default ?? loaded;
  const M = await factory({ locateFile: (name) => new URL('/libvoxc/' + name, origin).href, print: () => {} });
  const options = new M.Options();
  options.ideMode = true;
  options.logLevel = M.LogLevel.WARNING;
  const service = new M.IDEService(new M.Context(options));
  const list = new M.SourceList();
  for (const [path, text] of Object.entries(stdlib)) list.add(M.defineSource('file:///' + path, text));
  list.add(M.defineSource('file:///src/窗口.vx', '类 窗口\n\t方法 (\n结束 类\n'));
  service.compileSources(list);
  const uri = M.Uri.fromString('file:///src/窗口.vx');
  const json = service.lintFile(uri).toJson();
  let error = null;
  try {
    list.get(list.size());
  } catch (e) {
    error = { isError: e instanceof Error, name: e.name, message: e.message };
  }
  const again = service.lintAll().diagnostics.size();
  return { json, error, again };
}

test('the page and a module worker load /libvoxc/ through an object URL and lint', async () => {
  assert.ok(existsSync(join(DIST, 'libvoxc', 'libvoxc.wasm')), 'build/dist has the compiler module');
  const host = await startFakeHost({ dist: DIST });
  const browser = await launchBrowser();
  try {
    const { page } = browser;
    await page.goto(host.url);
    const source = `(${lintInModule})`;
    const args = { origin: host.url, stdlib: stdlibFiles() };
    const onMain = await page.evaluate(lintInModule, args);
    const inWorker = await page.evaluate(
      async ([code, args]) => {
        const body = `self.onmessage = async (e) => {
        try { self.postMessage({ result: await (${code})(e.data) }); }
        catch (err) { self.postMessage({ failed: String(err) }); }
      };`;
        const worker = new Worker(URL.createObjectURL(new Blob([body], { type: 'application/javascript' })), {
          type: 'module',
        });
        const answer = await new Promise((resolve) => {
          worker.onmessage = (e) => resolve(e.data);
          worker.postMessage(args);
        });
        worker.terminate();
        return answer;
      },
      [source, args],
    );
    assert.equal(inWorker.failed, undefined, inWorker.failed);
    for (const answer of [onMain, inWorker.result]) {
      const lint = JSON.parse(answer.json);
      assert.equal(lint.diagnostics[0].key, 'parse.method.expected.name');
      assert.equal(lint.diagnostics[0].message, '此处需要方法名称');
      assert.deepEqual(lint.diagnostics[0].range, { start: { line: 1, column: 4 }, end: { line: 1, column: 5 } });
      assert.deepEqual(answer.error, { isError: true, name: 'RangeError', message: 'vector' });
      assert.ok(answer.again >= lint.diagnostics.length);
    }
  } finally {
    await browser.close();
    await host.close();
  }
});

// The window under a window manager: maximise state and the resize event, the non-modal dialogs, page
// storage that survives a restart, and closing the window ending the process with 0.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startDisplay,
  makeHome,
  makeDist,
  launchHarness,
  cleanup,
  productWindows,
  x,
  waitFor,
  sleep,
} from './window-lib.mjs';

let display, home;

before(async () => {
  display = await startDisplay({ wm: true });
  home = makeHome(display);
});

after(async () => {
  await cleanup();
  home?.remove();
});

test('maximise toggles through the window manager and reports resize events', async () => {
  const run = launchHarness(
    home,
    makeDist(
      home.root,
      String.raw`
    const sizes = [];
    bridge.listen('window-resized', (p) => sizes.push(p));
    await wait(300);
    const states = [await bridge.invoke('plugin:window|is_maximized')];
    await bridge.invoke('plugin:window|toggle_maximize');
    for (let i = 0; i < 50 && !(await bridge.invoke('plugin:window|is_maximized')); i++) await wait(100);
    states.push(await bridge.invoke('plugin:window|is_maximized'));
    const maxSize = sizes.at(-1);
    await bridge.invoke('plugin:window|internal_toggle_maximize');
    for (let i = 0; i < 50 && (await bridge.invoke('plugin:window|is_maximized')); i++) await wait(100);
    states.push(await bridge.invoke('plugin:window|is_maximized'));
    await wait(300);
    await r({ states, maxSize, restored: sizes.at(-1) });
    await bridge.invoke('plugin:window|close');
  `,
    ),
  );
  const result = await run.report((r) => r.states && r);
  assert.deepEqual(result.states, [false, true, false]);
  assert.equal(result.maxSize.width, 1600);
  assert.ok(result.maxSize.height > 900, JSON.stringify(result.maxSize));
  assert.deepEqual(result.restored, { width: 1280, height: 800 });
  assert.deepEqual(await run.exited, { code: 0, signal: null });
});

test('alert returns at once, confirm answers a promise when the dialog is closed', async () => {
  const run = launchHarness(
    home,
    makeDist(
      home.root,
      String.raw`
    const t0 = performance.now();
    const alerted = alert('第一条消息');
    await r({ alert: { returned: alerted === undefined, fast: performance.now() - t0 < 1000 } });
    const answer = confirm('确定吗?');
    await r({ confirmIsPromise: answer instanceof Promise });
    await r({ confirmed: await answer });
    const second = confirm('再来一次?');
    await r({ askAgain: true });
    await r({ confirmedAgain: await second });
  `,
    ),
  );
  assert.deepEqual(await run.report((r) => r.alert), { returned: true, fast: true });
  assert.equal(await run.report((r) => r.confirmIsPromise), true);
  // The message and the confirmation are both up, beside the main window; the page kept running meanwhile.
  const dialogs = () =>
    productWindows(display).filter((w) => !/1280x800/.test(x(display, 'xdotool', ['getwindowgeometry', w])));
  assert.ok(await waitFor(() => dialogs().length === 2), `dialogs: ${dialogs().length}`);
  const press = (key) => {
    for (const w of dialogs()) {
      x(display, 'xdotool', ['windowactivate', '--sync', w]);
      x(display, 'xdotool', ['key', key]);
    }
  };
  press('Return'); // OK on both
  assert.equal(await run.report((r) => r.confirmed), true);
  await run.report((r) => r.askAgain);
  assert.ok(await waitFor(() => dialogs().length === 1));
  press('Escape'); // cancels the confirmation
  assert.equal(await run.report((r) => r.confirmedAgain), false);
  assert.ok(await waitFor(() => dialogs().length === 0));
  run.stop();
  await run.exited;
});

test('local storage and IndexedDB written in one launch are read in the next', async () => {
  const page = String.raw`
    const db = await new Promise((res, rej) => {
      const req = indexedDB.open('window-test', 1);
      req.onupgradeneeded = () => req.result.createObjectStore('kv');
      req.onsuccess = () => res(req.result);
      req.onerror = () => rej(req.error);
    });
    const tx = (mode) => db.transaction('kv', mode).objectStore('kv');
    const get = () => new Promise((res) => { const q = tx('readonly').get('k'); q.onsuccess = () => res(q.result ?? null); });
    const before = { local: localStorage.getItem('k'), idb: await get() };
    localStorage.setItem('k', 'local-' + (Number((before.local ?? 'local-0').slice(6)) + 1));
    await new Promise((res) => { const t = db.transaction('kv', 'readwrite'); t.objectStore('kv').put('idb-value', 'k'); t.oncomplete = res; });
    await r({ before });
    await bridge.invoke('plugin:window|close');
  `;
  const dist = makeDist(home.root, page);
  const first = launchHarness(home, dist);
  assert.deepEqual(await first.report((r) => r.before), { local: null, idb: null });
  assert.deepEqual(await first.exited, { code: 0, signal: null });
  const second = launchHarness(home, dist);
  assert.deepEqual(await second.report((r) => r.before), { local: 'local-1', idb: 'idb-value' });
  assert.deepEqual(await second.exited, { code: 0, signal: null });
});

test('the folder picker answers when it closes, and other calls are served while it is open', async () => {
  const run = launchHarness(
    home,
    makeDist(
      home.root,
      String.raw`
    await wait(300);
    const picked = bridge.invoke('pick_folder');
    await r({ during: await bridge.invoke('greet', { name: 'meanwhile' }) });
    await r({ cancelled: await picked });
    await bridge.invoke('plugin:window|close');
  `,
    ),
  );
  // The chooser has no title of its own, so it carries the program's name.
  const pickers = () => {
    try {
      return x(display, 'xdotool', ['search', '--onlyvisible', '--name', '^vexorin-window-harness$'])
        .split('\n')
        .filter(Boolean);
    } catch {
      return [];
    }
  };
  assert.match(await run.report((r) => r.during), /^Hello, meanwhile!/);
  assert.ok(await waitFor(() => pickers().length === 1, 30000), 'the picker is shown');
  x(display, 'xdotool', ['windowactivate', '--sync', pickers()[0]]);
  x(display, 'xdotool', ['key', 'Escape']);
  assert.equal(await run.report((r) => ('cancelled' in r ? r.cancelled : undefined)), null);
  assert.deepEqual(await run.exited, { code: 0, signal: null });
});

test('closing the window while the picker is open still exits 0', async () => {
  const run = launchHarness(
    home,
    makeDist(
      home.root,
      String.raw`
    await wait(300);
    bridge.invoke('pick_folder');
    await wait(1500);
    await bridge.invoke('plugin:window|close');
  `,
    ),
  );
  const exit = await Promise.race([run.exited, sleep(60000).then(() => 'still running')]);
  assert.deepEqual(exit, { code: 0, signal: null });
});

// The real window's bridge under Xvfb: calls and their error texts, events from a worker thread, the
// capability table and the opener's scope, navigation refusal and link routing, and the bridge's reach.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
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

let display, home, run;

const script = String.raw`
const settle = (p) => p.then((value) => ({ value }), (error) => ({ error }));
const nest = (depth) => {
  let v = 1;
  for (let i = 0; i < depth; i++) v = [v];
  return v;
};
await r({ ready: { origin: location.origin, top: window.top === window } });

const calls = {
  greet: await settle(bridge.invoke('greet', { name: '岚枢' })),
  greetBadArg: await settle(bridge.invoke('greet', { name: 42 })),
  capitalGreet: await settle(bridge.invoke('Greet', { name: 'x' })),
  hyphen: await settle(bridge.invoke('git-status', { path: '/' })),
  setSize: await settle(bridge.invoke('plugin:window|set_size', { width: 10, height: 10 })),
  openPath: await settle(bridge.invoke('plugin:opener|open_path', { path: '/tmp' })),
  openFile: await settle(bridge.invoke('plugin:opener|open_url', { url: 'file:///etc/hostname' })),
  openHttps: await settle(bridge.invoke('plugin:opener|open_url', { url: 'https://example.test/opened' })),
  isMaximized: await settle(bridge.invoke('plugin:window|is_maximized')),
  zoomMissing: await settle(bridge.invoke('set_zoom', {})),
  nulPath: await settle(bridge.invoke('read_file_content', { path: '/etc/hostname\0.vx' })),
  deepPayload: await settle(bridge.invoke('plugin:event|emit', { event: 'e', payload: nest(5000) })),
  afterDeep: await settle(bridge.invoke('greet', { name: 'x' })),
};
await r({ calls });

// Many calls in flight together, answered from a few bytes to a few hundred kilobytes: each answer whole.
const bigText = '岚枢 line\n'.repeat(30000);
const flight = { rounds: 0, wrong: [] };
for (let round = 0; round < 60; round++) {
  const names = Array.from({ length: 20 }, (_, i) => 'n'.repeat(i * 500 + round));
  const [text, ...greetings] = await Promise.all([
    settle(bridge.invoke('read_file_content', { path: bigFile })),
    ...names.map((name) => settle(bridge.invoke('greet', { name }))),
  ]);
  if (text.value !== bigText) flight.wrong.push({ round, file: JSON.stringify(text).slice(0, 200) });
  greetings.forEach((g, i) => {
    if (g.value !== 'Hello, ' + names[i] + "! You've been greeted from C++!")
      flight.wrong.push({ round, greet: i, got: JSON.stringify(g).slice(0, 200) });
  });
  flight.rounds++;
}
await r({ flight: { rounds: flight.rounds, wrong: flight.wrong.slice(0, 3) } });

// Zoom: the web view's own zoom changes the layout width.
const widths = [innerWidth];
await bridge.invoke('set_zoom', { scaleFactor: 2 });
await wait(200);
widths.push(innerWidth);
await bridge.invoke('set_zoom', { scaleFactor: 1 });
await wait(200);
widths.push(innerWidth);
await r({ zoom: widths });

// A thousand events from a worker thread, in order; a removed listener hears nothing more.
const seen = [];
const stopped = [];
const unlistenStopped = bridge.listen('tick', (p) => stopped.push(p.seq));
unlistenStopped();
await new Promise((resolve) => {
  const unlisten = bridge.listen('tick', (p) => {
    seen.push(p.seq);
    if (seen.length === 1000) { unlisten(); resolve(); }
  });
  bridge.invoke('vexorin-test:emit_from_thread', { event: 'tick', count: 1000 });
});
await wait(100);
await r({ events: { count: seen.length, inOrder: seen.every((v, i) => v === i), stopped: stopped.length } });

// The bridge's reach: a wrong token is refused; a frame gets no bridge of its own.
const raw = window.webkit.messageHandlers.vexorin;
const forged = await settle(raw.postMessage({ t: '0'.repeat(32), cmd: 'greet', args: '{"name":"x"}' }));
const frame = document.createElement('iframe');
frame.srcdoc = '<p>frame</p>';
document.body.append(frame);
await new Promise((res) => frame.addEventListener('load', res, { once: true }));
const inFrame = typeof frame.contentWindow.__VEXORIN_BRIDGE__;
const frozen = Object.isFrozen(bridge);
await r({ reach: { forged: 'error' in forged, inFrame, frozen } });

// Navigation away is refused: browser addresses go to the system, other schemes nowhere.
sessionStorage.setItem('navigated', String(Number(sessionStorage.getItem('navigated') ?? 0) + 1));
location.href = 'https://example.test/navigated';
await wait(500);
location.href = 'file:///etc/hostname';
await wait(500);
const popup = window.open('https://example.test/popup');
await wait(500);
await r({ stayed: { href: location.href, loads: sessionStorage.getItem('navigated'), popup: popup === null } });

// Windows asked for from a click, which lets a popup through: none becomes a view of its own.
for (const [id, url] of Object.entries(popupTargets)) {
  document.getElementById(id).addEventListener('click', () => {
    const win = window.open(url, '_blank');
    r({ popup: { id, returned: win === null ? null : typeof win } });
  });
}
await r({ clickMe: true });
`;

const popupTargets = {
  'pop-web': 'https://example.test/from-window-open',
  'pop-app': 'vexorin://localhost/index.html',
  'pop-tel': 'tel:+100200300',
  'pop-file': 'file:///etc/hostname',
};
// Where each popup button sits on the page (clear of the links below).
const popupButtons = {
  'pop-web': [450, 400],
  'pop-file': [720, 400],
  'pop-app': [1000, 0],
  'pop-tel': [1140, 0],
};

const body = `<a id="out" href="https://example.test/clicked" target="_blank"
  style="position:fixed;left:0;top:0;width:400px;height:300px;background:#36c">out</a>
<a id="file" href="file:///etc/hostname" target="_blank"
  style="position:fixed;left:600px;top:0;width:400px;height:300px;background:#c63">file</a>
<a id="plain" href="https://example.test/plain"
  style="position:fixed;left:0;top:400px;width:400px;height:300px;background:#999">plain</a>
<a id="alt" href="https://example.test/alt" target="_blank"
  style="position:fixed;left:1000px;top:400px;width:250px;height:300px;background:#639">alt</a>
${Object.entries(popupButtons)
  .map(
    ([id, [left, top]]) =>
      `<button id="${id}" style="position:fixed;left:${left}px;top:${top}px;width:130px;height:250px">${id}</button>`,
  )
  .join('\n')}`;

before(async () => {
  display = await startDisplay();
  home = makeHome(display);
  const bigFile = path.join(home.root, 'big.txt');
  writeFileSync(bigFile, '岚枢 line\n'.repeat(30000));
  const prelude = `const popupTargets = ${JSON.stringify(popupTargets)};\nconst bigFile = ${JSON.stringify(bigFile)};\n`;
  run = launchHarness(home, makeDist(home.root, prelude + script, { body }));
  await run.report((r) => r.ready);
});

after(async () => {
  await cleanup();
  home?.remove();
});

test('the bridge lives in the top frame of the app origin', async () => {
  assert.deepEqual(await run.report((r) => r.ready), { origin: 'vexorin://localhost', top: true });
});

test('calls resolve with the reply value and reject with the raw error text', async () => {
  const calls = await run.report((r) => r.calls);
  assert.deepEqual(calls.greet, { value: "Hello, 岚枢! You've been greeted from C++!" });
  assert.deepEqual(calls.greetBadArg, {
    error: 'invalid args `name` for command `greet`: invalid type: integer `42`, expected a borrowed string',
  });
  assert.deepEqual(calls.capitalGreet, { error: 'Command Greet not found' });
  assert.deepEqual(calls.hyphen, { error: 'Command git-status not found' });
  assert.deepEqual(calls.zoomMissing, {
    error: 'invalid args `scaleFactor` for command `set_zoom`: command set_zoom missing required key scaleFactor',
  });
  // Never cut short at the NUL, never nested deeper than the bound, and the window goes on.
  assert.deepEqual(calls.nulPath, {
    error:
      'invalid args `path` for command `read_file_content`: invalid value: string "/etc/hostname\\u0000.vx", ' +
      'expected a path without NUL bytes',
  });
  assert.deepEqual(calls.deepPayload, { error: 'invalid IPC call: JSON nested deeper than 1000 levels' });
  assert.deepEqual(calls.afterDeep, { value: "Hello, x! You've been greeted from C++!" });
});

test('many calls in flight, answered from a few bytes to a few hundred kilobytes, come back whole', async () => {
  assert.deepEqual(await run.report((r) => r.flight, 120000), { rounds: 60, wrong: [] });
});

test('host services follow the capability table and the opener scope', async () => {
  const calls = await run.report((r) => r.calls);
  assert.deepEqual(calls.setSize, { error: 'Command plugin:window|set_size not allowed by ACL' });
  assert.deepEqual(calls.openPath, { error: 'Command plugin:opener|open_path not allowed by ACL' });
  assert.deepEqual(calls.openFile, { error: 'Not allowed to open url file:///etc/hostname' });
  assert.deepEqual(calls.openHttps, { value: null });
  assert.deepEqual(calls.isMaximized, { value: false });
  assert.ok(await waitFor(() => home.opened().includes('https://example.test/opened')), home.opened().join(','));
});

test('set_zoom scales the page through the web view', async () => {
  const [before, zoomed, back] = await run.report((r) => r.zoom);
  assert.equal(before, 1280);
  assert.equal(zoomed, 640);
  assert.equal(back, 1280);
});

test('events emitted on a worker thread arrive, all of them in order', async () => {
  assert.deepEqual(await run.report((r) => r.events), { count: 1000, inOrder: true, stopped: 0 });
});

test('a forged token is refused and frames get no bridge', async () => {
  assert.deepEqual(await run.report((r) => r.reach), { forged: true, inFrame: 'undefined', frozen: true });
});

test('navigation away is refused; browser addresses go to the system opener', async () => {
  const stayed = await run.report((r) => r.stayed);
  // A script's popup without a user's click is blocked outright.
  assert.deepEqual(stayed, { href: 'vexorin://localhost/index.html', loads: '1', popup: true });
  await waitFor(() => home.opened().includes('https://example.test/navigated'));
  const opened = home.opened();
  assert.ok(opened.includes('https://example.test/navigated'), opened.join(','));
  assert.ok(!opened.includes('https://example.test/popup'), opened.join(','));
  assert.ok(!opened.some((u) => u.startsWith('file:')), opened.join(','));
});

test('clicked links: new-window browser links go to the opener, the page stays', async () => {
  await run.report((r) => r.clickMe);
  const [win] = productWindows(display);
  assert.ok(win, 'the window is on screen');
  const click = (px, py, button = 1, mods = []) => {
    x(display, 'xdotool', ['mousemove', '--window', win, String(px), String(py)]);
    for (const m of mods) x(display, 'xdotool', ['keydown', m]);
    x(display, 'xdotool', ['click', String(button)]);
    for (const m of mods) x(display, 'xdotool', ['keyup', m]);
  };
  click(200, 150); // target=_blank https link
  click(800, 150); // target=_blank file: link
  click(200, 550, 1, ['ctrl']); // ctrl-click on a plain https link
  click(1200, 550, 1, ['alt']); // alt-click: left to the web view, whose new window is refused
  assert.ok(await waitFor(() => home.opened().includes('https://example.test/plain')), home.opened().join(','));
  assert.ok(await waitFor(() => home.opened().includes('https://example.test/alt')), home.opened().join(','));
  await sleep(300);
  const opened = home.opened();
  assert.equal(opened.filter((u) => u === 'https://example.test/clicked').length, 1, opened.join(','));
  assert.ok(!opened.some((u) => u.startsWith('file:')), opened.join(','));
  assert.equal(productWindows(display).length, 1);
  assert.equal(run.child.exitCode, null);
});

test('a window the page opens goes to the system browser or nowhere, never into a view with the bridge', async () => {
  await run.report((r) => r.clickMe);
  const [win] = productWindows(display);
  for (const [px, py] of Object.values(popupButtons)) {
    x(display, 'xdotool', ['mousemove', '--window', win, String(px + 60), String(py + 120)]);
    x(display, 'xdotool', ['click', '1']);
  }
  const popups = await waitFor(() => {
    const seen = run.reports.filter((r) => r.popup).map((r) => r.popup);
    return seen.length === 4 && seen;
  });
  assert.ok(popups, JSON.stringify(run.reports));
  // window.open answers null: no page object exists for the script to reach.
  assert.deepEqual(
    popups.map((p) => p.returned),
    [null, null, null, null],
  );
  assert.ok(await waitFor(() => home.opened().includes(popupTargets['pop-web'])), home.opened().join(','));
  await sleep(500);
  const opened = home.opened();
  assert.equal(opened.filter((u) => u === popupTargets['pop-web']).length, 1, opened.join(','));
  for (const refused of ['pop-app', 'pop-tel', 'pop-file'])
    assert.ok(!opened.includes(popupTargets[refused]), `${refused}: ${opened.join(',')}`);
  assert.match(run.stderr, /Not allowed to open url tel:\+100200300/);
  // The app's own page opened in a second view would have run again and reported once more.
  assert.equal(run.reports.filter((r) => r.ready).length, 1);
  assert.equal(productWindows(display).length, 1);
});

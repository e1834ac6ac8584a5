// The product's window as the user sees it: exactly one frameless 1280 × 800 window showing the embedded
// page, closed by the window manager with exit code 0; and a start without a display.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import {
  startDisplay,
  makeHome,
  launch,
  cleanup,
  productWindows,
  x,
  waitFor,
  sleep,
  productBinary,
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

test('one frameless 1280 × 800 window shows the embedded page; closing it exits 0', async () => {
  const run = launch(productBinary, [], home.env);
  assert.ok(await waitFor(() => productWindows(display).length > 0, 60000), 'a window appears');
  const windows = productWindows(display);
  assert.equal(windows.length, 1);
  const [win] = windows;
  const geometry = x(display, 'xdotool', ['getwindowgeometry', win]);
  assert.match(geometry, /Geometry: 1280x800/);
  // No system frame: the window asks for no decorations and the window manager draws none.
  const props = x(display, 'xprop', ['-id', win, '_MOTIF_WM_HINTS', '_NET_FRAME_EXTENTS', 'WM_CLASS']);
  assert.match(props, /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0, 0x0, 0x0, 0x0/);
  assert.match(props, /_NET_FRAME_EXTENTS\(CARDINAL\) = 0, 0, 0, 0/);
  // The page is painted: the window's pixels are not one flat colour (a busy machine may take a while).
  const shot = path.join(home.root, 'window.png');
  const at = x(display, 'xdotool', ['getwindowgeometry', '--shell', win]);
  const [, left] = at.match(/X=(\d+)/);
  const [, top] = at.match(/Y=(\d+)/);
  const colours = await waitFor(
    () => {
      x(display, 'import', ['-window', 'root', '-crop', `1280x800+${left}+${top}`, '+repage', shot]);
      const n = Number(x(display, 'identify', ['-format', '%k', shot]));
      return n > 16 ? n : 0;
    },
    60000,
    1000,
  );
  assert.ok(colours > 16, 'the page never painted');
  assert.match(x(display, 'identify', [shot]), /1280x800/);

  x(display, 'xdotool', ['windowactivate', '--sync', win]);
  x(display, 'xdotool', ['key', 'alt+F4']);
  // The page has three seconds to answer the close; the web process's end may take longer on a busy machine.
  const exit = await Promise.race([run.exited, sleep(60000).then(() => 'still running')]);
  assert.deepEqual(exit, { code: 0, signal: null });
  assert.equal(productWindows(display).length, 0);
});

test('a start without a display exits 101 with the failure text', () => {
  const env = { ...home.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = spawnSync(productBinary, [], { env, encoding: 'utf8', timeout: 20000 });
  assert.equal(result.status, 101);
  assert.match(result.stderr, /error while running WebKitGTK application: /);
  assert.equal(result.stdout, '');
});

// The flows' driver (lib/driver.mjs) over the product window: page scripts through a WebKitWebDriver session
// (lib/webdriver.mjs), and the pointer and the keys as the X server's own events through xdotool, so they reach
// WebKitGTK the way a person's do (hit testing, focus and selection included).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { withSteps } from './driver.mjs';

const exec = promisify(execFile);

// Key names as flows write them, and their X key names.
const KEYSYMS = {
  Control: 'ctrl',
  Shift: 'shift',
  Alt: 'alt',
  Meta: 'super',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  Enter: 'Return',
  Backspace: 'BackSpace',
  PageUp: 'Prior',
  PageDown: 'Next',
  ' ': 'space',
  '/': 'slash',
  '*': 'asterisk',
  ',': 'comma',
  '.': 'period',
  '@': 'at',
};
const keysym = (key) => KEYSYMS[key] ?? (key.length === 1 ? key.toLowerCase() : key);
const BUTTONS = { left: 1, middle: 2, right: 3 };

// `session` is a lib/webdriver.mjs session on the window `win` (an X window id) of `display`.
export async function windowDriver({ session, display, win }) {
  const env = { ...process.env, DISPLAY: display };
  const xdotool = async (...args) => (await exec('xdotool', args, { env })).stdout;
  await xdotool('windowactivate', '--sync', win);

  // Where a viewport point lies in the window: two pointer moves, read back by the page, give offset and scale
  // (the interface zoom scales CSS pixels).
  await session.run(() =>
    addEventListener('mousemove', (e) => (window.__vxPointer = { x: e.clientX, y: e.clientY }), true),
  );
  const samples = [];
  for (const [wx, wy] of [
    [40, 40],
    [640, 440],
  ]) {
    await session.run(() => (window.__vxPointer = null));
    await xdotool('mousemove', '--sync', '--window', win, String(wx), String(wy));
    samples.push({ wx, wy, ...(await session.until(() => window.__vxPointer, 'the pointer in the page', 10000)) });
  }
  const scale = (samples[1].wx - samples[0].wx) / (samples[1].x - samples[0].x);
  const toWindow = (x, y) => [
    String(Math.round(samples[0].wx + (x - samples[0].x) * scale)),
    String(Math.round(samples[0].wy + (y - samples[0].y) * scale)),
  ];
  const move = (x, y) => ['mousemove', '--window', win, ...toWindow(x, y)];
  const hold = (modifiers, chain) => [
    ...modifiers.flatMap((m) => ['keydown', keysym(m)]),
    ...chain,
    ...[...modifiers].reverse().flatMap((m) => ['keyup', keysym(m)]),
  ];

  // X events reach the page in their order, but the keys pass the input method first: an action waits until
  // the page has seen its keys and button releases, so the next action (a click elsewhere) cannot overtake them.
  await session.run(() => {
    const seen = (window.__vxInput = { keys: 0, releases: 0 });
    const modifiers = ['Control', 'Shift', 'Alt', 'Meta'];
    addEventListener('keydown', (e) => void (modifiers.includes(e.key) || seen.keys++), true);
    addEventListener('mouseup', () => void seen.releases++, true);
  });
  // An action that closes the window (the 保存 of the last question before closing) leaves no page to see it:
  // the session is gone at once, and nothing can overtake that action any more.
  const inputSeen = () => session.run(() => ({ ...window.__vxInput }));
  const windowGone = (error) => /invalid session id|no such window/.test(String(error));
  // A loaded machine's page can take a long burst of keys well after xdotool has sent them: it times out only
  // once ten seconds pass in which the page sees none of them.
  async function delivered(kind, count, act) {
    const wanted = (await inputSeen())[kind] + count;
    await act();
    let end = Date.now() + 10000;
    let last;
    for (;;) {
      try {
        const seen = (await inputSeen())[kind];
        if (seen >= wanted) return;
        if (typeof last === 'number' && seen > last) end = Date.now() + 10000;
        last = seen;
      } catch (e) {
        if (windowGone(e)) return;
        last = String(e);
      }
      if (Date.now() > end)
        throw new Error(`timed out waiting for the page to see ${count} more ${kind}; last: ${last}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  return withSteps({
    name: 'window',
    session,
    display,
    win,
    xdotool,
    run: (fn, ...args) => session.run(fn, ...args),
    mouseMove: (x, y) => xdotool(...move(x, y)),
    mouseDown: (button = 'left') => xdotool('mousedown', String(BUTTONS[button])),
    mouseUp: (button = 'left') => delivered('releases', 1, () => xdotool('mouseup', String(BUTTONS[button]))),
    mouseClick: (x, y, { button = 'left', count = 1, modifiers = [] } = {}) =>
      delivered('releases', count, () =>
        xdotool(
          ...move(x, y),
          ...hold(modifiers, ['click', '--repeat', String(count), '--delay', '80', String(BUTTONS[button])]),
        ),
      ),
    press: (combo) =>
      delivered('keys', 1, () =>
        xdotool(
          'key',
          '--clearmodifiers',
          combo
            .split(/\+(?!$)/)
            .map(keysym)
            .join('+'),
        ),
      ),
    type: (text) => delivered('keys', [...text].length, () => xdotool('type', '--delay', '30', text)),
    screenshot: (file) => exec('import', ['-window', win, file], { env }),
    logs: () => session.run(() => window.__vxLogs ?? []),
  });
}

// Records the page's console lines for `logs()` (again after every page load).
export const recordConsole = (session) =>
  session.run(() => {
    if (window.__vxLogs) return;
    window.__vxLogs = [];
    for (const level of ['log', 'info', 'warn', 'error']) {
      const original = console[level].bind(console);
      console[level] = (...args) => {
        window.__vxLogs.push(args.map(String).join(' '));
        original(...args);
      };
    }
  });

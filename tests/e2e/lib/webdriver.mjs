// A small W3C WebDriver client for the product window: WebKitWebDriver (Debian's webkit2gtk-driver) launches
// `build/vexorin-ide --automation` and drives its one web view. Only what the window tests use: scripts,
// elements, clicks, keys, and the pointer and the wheel as W3C input actions (screenshots come from X: the
// driver's can wait on a frame that never comes).
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// Key codes of the WebDriver key table.
export const Keys = {
  Control: '\uE009',
  Shift: '\uE008',
  Enter: '\uE007',
  Escape: '\uE00C',
  F12: '\uE03C',
  Home: '\uE011',
  End: '\uE010',
  Left: '\uE012',
  Right: '\uE014',
  Down: '\uE015',
};

const BUTTONS = { left: 0, middle: 1, right: 2 };

// Where a pointer or wheel action happens: {x, y} a viewport point, {element, x?, y?} an element (its id from
// `find`/`element`) and an offset from its centre. The driver answers "move target out of bounds" for a point
// outside the viewport, as it would for a person's pointer.
function origin(target) {
  const at = { x: Math.round(target.x ?? 0), y: Math.round(target.y ?? 0) };
  return target.element ? { origin: { [ELEMENT]: target.element }, ...at } : { origin: 'viewport', ...at };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts the driver with `env` (the product inherits it); `onOutput` hears what the driver and the product print.
export async function startDriver(env, { onOutput = () => {} } = {}) {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  child.stdout.setEncoding('utf8').on('data', onOutput);
  child.stderr.setEncoding('utf8').on('data', onOutput);
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      const r = await fetch(`${base}/status`);
      if ((await r.json()).value.ready) break;
    } catch {
      /* not listening yet */
    }
    if (i > 100) throw new Error('WebKitWebDriver did not start');
    await new Promise((r) => setTimeout(r, 100));
  }
  const stop = () => {
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      /* gone */
    }
  };
  return { base, child, stop };
}

// A command that gets no answer within a minute fails with its name instead of holding the test up.
async function send(base, method, path, body, signal = AbortSignal.timeout(60000)) {
  const r = await fetch(base + path, {
    method,
    signal,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  }).catch((e) => {
    throw Object.assign(new Error(`${method} ${path}: ${e.name}: ${e.message}`), { name: e.name });
  });
  const reply = await r.json();
  if (!r.ok) throw new Error(`${method} ${path}: ${reply.value?.error}: ${reply.value?.message}`);
  return reply.value;
}

// One session: the driver launches `binary` with `args` and hands back the window's browsing context.
// `signal` gives up waiting (a program that never accepts the session keeps the driver waiting for minutes).
export async function newSession(driver, binary, args, { signal } = {}) {
  const value = await send(
    driver.base,
    'POST',
    '/session',
    { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } } },
    signal,
  );
  const at = `/session/${value.sessionId}`;
  const call = (method, path, body) => send(driver.base, method, at + path, body);
  const elementId = (e) => e[ELEMENT];
  const session = {
    id: value.sessionId,
    // Runs `fn` (a function's text or a function) in the page with `args`; an async function is awaited.
    run: (fn, ...args) => call('POST', '/execute/sync', { script: `return (${fn})(...arguments)`, args }),
    find: async (css) => elementId(await call('POST', '/element', { using: 'css selector', value: css })),
    click: (id) => call('POST', `/element/${id}/click`, {}),
    type: (id, text) => call('POST', `/element/${id}/value`, { text }),
    // Keys pressed in order through the focused element; `chord` holds modifiers down around `keys`.
    keys: (keys, chord = []) => {
      const actions = [];
      for (const k of chord) actions.push({ type: 'keyDown', value: k });
      for (const k of keys) actions.push({ type: 'keyDown', value: k }, { type: 'keyUp', value: k });
      for (const k of [...chord].reverse()) actions.push({ type: 'keyUp', value: k });
      return call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    },
    // The pointer: one input source kept through the session, so it stays where the last action left it (a
    // later press happens there). Each call is one action sequence; the driver answers once the page has
    // handled its events.
    pointer: (actions) =>
      call('POST', '/actions', {
        actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
      }),
    moveTo: (target, duration = 0) => session.pointer([{ type: 'pointerMove', duration, ...origin(target) }]),
    pointerDown: (button = 'left') => session.pointer([{ type: 'pointerDown', button: BUTTONS[button] }]),
    pointerUp: (button = 'left') => session.pointer([{ type: 'pointerUp', button: BUTTONS[button] }]),
    // A move to `target` and a press and release there, in one request.
    clickAt: (target, button = 'left') =>
      session.pointer([
        { type: 'pointerMove', duration: 0, ...origin(target) },
        { type: 'pointerDown', button: BUTTONS[button] },
        { type: 'pointerUp', button: BUTTONS[button] },
      ]),
    // A turn of the wheel over `target` by `deltaX`/`deltaY` CSS pixels, spread over `duration` ms.
    wheel: (target, { deltaX = 0, deltaY = 0, duration = 0 } = {}) =>
      call('POST', '/actions', {
        actions: [
          { type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', duration, ...origin(target), deltaX, deltaY }] },
        ],
      }),
    end: () => call('DELETE', ''),
  };
  // Polls a page function that finds an element until it does; answers the element's id.
  session.element = async (fn, what, timeout = 30000, ...args) =>
    elementId(await session.until(fn, what, timeout, ...args));
  // Polls a page function until it answers something truthy.
  session.until = async (fn, what, timeout = 30000, ...args) => {
    const end = Date.now() + timeout;
    let last;
    for (;;) {
      last = await session.run(fn, ...args).catch((e) => ({ error: String(e) }));
      if (last && !last.error) return last;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(last)}`);
      await new Promise((r) => setTimeout(r, 150));
    }
  };
  return session;
}

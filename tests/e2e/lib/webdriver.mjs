// A small W3C WebDriver client for the product window: WebKitWebDriver (Debian's webkit2gtk-driver) launches
// `build/vexorin-ide --automation` and drives its one web view. Only what the window tests use: scripts,
// elements, clicks and keys (screenshots come from X: the driver's can wait on a frame that never comes).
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

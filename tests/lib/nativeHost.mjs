// The real native side for page-logic tests that run in node: build/vexorin-ide in browser mode (its own
// temporary HOME and XDG folders), reached over its WebSocket bridge and offered as the object the window
// injects, so `frontend/base/host.ts` talks to it exactly as it does in the window.
//
//   const host = await installNativeHost();   // started, and installed as `window.__VEXORIN_BRIDGE__`
//   …
//   await host.uninstall();                  // taken away again, and stopped
import { existsSync } from 'node:fs';
import { BINARY, connectRaw, startServer } from '../e2e/harness.mjs';

export async function startNativeHost() {
  if (!existsSync(BINARY)) throw new Error(`${BINARY} is missing: run "make build" first`);
  const server = await startServer();
  const connection = await connectRaw(server);
  if (!connection.call) throw new Error(`the bridge refused the connection (${connection.status})`);
  const pending = new Map();
  let nextId = 1;
  let open = true;
  // One reader hands every reply to the call that waits for it, so calls may overlap as the page's do.
  (async () => {
    for (;;) {
      const frame = await connection.next(24 * 3600 * 1000).catch(() => ({ type: 'close' }));
      if (frame.type === 'close') break;
      if (frame.type !== 'text') continue;
      const reply = frame.json;
      const waiter = pending.get(reply.id);
      if (!waiter) continue;
      pending.delete(reply.id);
      if (reply.ok) waiter.resolve(reply.value);
      else waiter.reject(reply.error);
    }
    open = false;
    for (const waiter of pending.values()) waiter.reject('IPC connection closed');
    pending.clear();
  })();
  const bridge = Object.freeze({
    invoke(cmd, args = {}) {
      if (!open) return Promise.reject('IPC connection closed');
      const id = nextId++;
      const answer = new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
      connection.sendText(JSON.stringify({ id, cmd, args }));
      return answer;
    },
    listen: () => () => {},
  });
  return {
    bridge,
    server,
    async stop() {
      connection.close();
      await server.stop();
    },
  };
}

// Starts the native side and installs it as the window's bridge (node has no window of its own).
export async function installNativeHost() {
  const host = await startNativeHost();
  globalThis.window = { __VEXORIN_BRIDGE__: host.bridge };
  return {
    ...host,
    async uninstall() {
      delete globalThis.window;
      await host.stop();
    },
  };
}

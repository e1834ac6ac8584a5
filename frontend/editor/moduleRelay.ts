// The compiler module's bytes relayed by the page to the worker it starts first.
//
// In the web view a worker's fetch is started and answered through the page's main thread, and as the page
// starts that thread runs the bundle and draws the splash: the module's fetch, asked for as the worker starts,
// was answered only after both. The page's first script therefore fetches the module's compressed copy itself,
// before the bundle has even arrived, and posts each piece to the worker as it comes; the worker decompresses
// and compiles the stream as it does its own fetch's. A worker started under the relay's name waits for these
// pieces instead of fetching; when the relay fails (no compressed copy, a failed read) it fetches the module
// itself after all.

import { compileCompressedStream, type ModuleEnv } from './compilerCopy';

// The worker's name when the page relays the module to it.
export const RELAYED_WORKER_NAME = 'compiler-module-relayed';

// One message of the relay: a piece of the compressed module, null at its end, false when it failed.
export interface RelayMessage {
  moduleChunk: Uint8Array<ArrayBuffer> | null | false;
}

export function isRelayMessage(data: unknown): data is RelayMessage {
  return typeof data === 'object' && data !== null && 'moduleChunk' in data;
}

// The relayed bytes as a stream, fed by `receive` with each relay message as it arrives.
export function relayedStream(): {
  stream: ReadableStream<Uint8Array<ArrayBuffer>>;
  receive(message: RelayMessage): void;
} {
  let controller!: ReadableStreamDefaultController<Uint8Array<ArrayBuffer>>;
  let open = true;
  const stream = new ReadableStream<Uint8Array<ArrayBuffer>>({ start: (c) => void (controller = c) });
  return {
    stream,
    receive({ moduleChunk }) {
      if (!open) return;
      if (moduleChunk instanceof Uint8Array) return controller.enqueue(moduleChunk);
      open = false;
      if (moduleChunk === null) controller.close();
      else controller.error(new Error('页面未能转交编译器模块'));
    },
  };
}

// The environment whose module is compiled from the relayed stream, or by the environment's own way when the
// relay fails.
export function relayedModuleEnv(env: ModuleEnv, relayed: ReadableStream<BufferSource>): ModuleEnv {
  const own = env.compileModule;
  return {
    ...env,
    compileModule: () =>
      Promise.resolve(relayed)
        .then(compileCompressedStream)
        .catch((e: unknown) => (own ? own() : Promise.reject(e))),
  };
}

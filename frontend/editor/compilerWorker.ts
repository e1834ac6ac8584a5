// The compiler worker: one copy of the compiler module on its own thread. Each message is one request
// ({id, method, args}); each gets one reply ({id, result} or {id, error}). Requests are handled as they come,
// so a request that arrives while `init` or `openProject` waits is answered at once (with its empty answer
// until the project is compiled).
import bundledLoader from 'virtual:libvoxc-loader';
import { pageModuleEnv } from './compilerCopy';
import { createCompilerWorkerHandlers, type WorkerRequest } from './compilerWorkerHandlers';
import { isRelayMessage, RELAYED_WORKER_NAME, relayedModuleEnv, relayedStream } from './moduleRelay';

const scope = self as unknown as {
  name: string;
  onmessage: ((e: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: unknown): void;
};

// Started by the page's first script, the worker is handed the module's compressed bytes (moduleRelay.ts); it
// fetches the module itself only when that relay fails.
const relay = scope.name === RELAYED_WORKER_NAME ? relayedStream() : null;
// The module's loader comes with this script when the page was built with the module (see vite.config.ts).
const ownEnv = bundledLoader
  ? { ...pageModuleEnv, importLoader: async () => ({ default: bundledLoader }) }
  : pageModuleEnv;
const env = relay ? relayedModuleEnv(ownEnv, relay.stream) : ownEnv;
const handlers = createCompilerWorkerHandlers(env);

// The module's fetch and compilation start with the worker, which the page starts from its first script; the
// page's `init` then waits for this same load.
void handlers.call('init', []);

scope.onmessage = (e) => {
  if (relay && isRelayMessage(e.data)) return relay.receive(e.data);
  void handlers.handleMessage(e.data).then((reply) => scope.postMessage(reply));
};

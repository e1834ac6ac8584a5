// The compiler worker: one copy of the compiler module on its own thread. Each message is one request
// ({id, method, args}); each gets one reply ({id, result} or {id, error}). Requests are handled as they come,
// so a request that arrives while `init` or `openProject` waits is answered at once (with its empty answer
// until the project is compiled).
import bundledLoader from 'virtual:libvoxc-loader';
import { pageModuleEnv } from './compilerCopy';
import { createCompilerWorkerHandlers, type WorkerRequest } from './compilerWorkerHandlers';

// The module's loader comes with this script when the page was built with the module (see vite.config.ts).
const env = bundledLoader
  ? { ...pageModuleEnv, importLoader: async () => ({ default: bundledLoader }) }
  : pageModuleEnv;
const handlers = createCompilerWorkerHandlers(env);
const scope = self as unknown as {
  onmessage: ((e: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: unknown): void;
};

// The module's fetch and compilation start with the worker, which the page starts from its first script; the
// page's `init` then waits for this same load.
void handlers.call('init', []);

scope.onmessage = (e) => {
  void handlers.handleMessage(e.data).then((reply) => scope.postMessage(reply));
};

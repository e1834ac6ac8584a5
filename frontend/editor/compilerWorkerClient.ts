// The page's client of the compiler worker (`CompilerWorkerClient`): requests out, replies matched to them by id, the
// project generation that drops replies of a superseded project, and one function per request the page makes.
//
// Paths are project-relative, lines and columns 0-based. Calls answer promises; notifications answer nothing
// and log their failures. Every request sent before a project reset is rejected by the reset
// ("Project switching, request cancelled").
//
// A worker that cannot start — its script fails (an error or messageerror event before its first reply) or it
// does not answer `init` within WORKER_START_TIMEOUT_MS — rejects every pending request and every later one
// with the same error, so the start-up never waits for it.
import type { ProjectConfig } from './projectConfig';
import type {
  CodeActionRecord,
  DefinitionRecord,
  EditRecord,
  ElementNode,
  HoverRecord,
  RenameRecord,
  SignatureRecord,
  SmartEnterRecord,
  SourceInput,
} from './compilerRecords';
import type { WorkerRequest, WorkerResponse } from './compilerWorkerHandlers';

export const CANCELLED_MESSAGE = 'Project switching, request cancelled';
export const WORKER_START_TIMEOUT_MS = 30000;

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

let worker: Worker | null = null;
let nextId = 1;
const pending = new Map<number, Pending>();
let projectGeneration = 0;
// Set by the worker's first reply: from then on its error events no longer mean it failed to start.
let answered = false;
let startFailure: Error | null = null;

const asError = (e: unknown) => (e instanceof Error ? e : new Error(String(e)));

function failStart(reason: string): void {
  if (startFailure) return;
  startFailure = new Error('编译器工作线程无法启动: ' + reason);
  console.error('[VoxcClient]', startFailure.message);
  worker?.terminate();
  const waiting = [...pending.values()];
  pending.clear();
  for (const entry of waiting) entry.reject(startFailure);
}

function receive(reply: WorkerResponse): void {
  answered = true;
  const entry = pending.get(reply?.id);
  if (!entry) return;
  pending.delete(reply.id);
  if ('error' in reply && reply.error !== undefined) entry.reject(new Error(String(reply.error)));
  else entry.resolve((reply as { result?: unknown }).result);
}

// The worker the page's first script started (see the build's page template), with the error events it saw
// before this client took it over.
interface StartedWorker {
  worker: Worker;
  errors: Event[];
}
declare global {
  interface Window {
    __vexorinCompilerWorker?: StartedWorker;
  }
}

function takeStartedWorker(): StartedWorker {
  const started = typeof window === 'undefined' ? undefined : window.__vexorinCompilerWorker;
  if (started) {
    delete window.__vexorinCompilerWorker;
    return started;
  }
  return { worker: new Worker(new URL('./compilerWorker.ts', import.meta.url), { type: 'module' }), errors: [] };
}

// The worker, taken over (or made) on first use and kept for the life of the page.
export function getCompilerWorker(): Worker {
  if (worker) return worker;
  const started = takeStartedWorker();
  worker = started.worker;
  worker.addEventListener('message', (e: MessageEvent<WorkerResponse>) => receive(e.data));
  const onError = (e: Event) => {
    console.error('[VoxcClient] Worker 错误:', e);
    if (!answered) failStart((e as ErrorEvent).message || e.type);
  };
  worker.addEventListener('error', onError);
  worker.addEventListener('messageerror', onError);
  for (const e of started.errors) onError(e);
  return worker;
}

function send(method: string, args: unknown[], entry: Pending): void {
  if (startFailure) return entry.reject(startFailure);
  let target: Worker;
  try {
    target = getCompilerWorker();
  } catch (e) {
    failStart(asError(e).message);
    return entry.reject(startFailure!);
  }
  // Taking over a worker that had already failed fails its start there and then.
  if (startFailure) return entry.reject(startFailure);
  const id = nextId++;
  pending.set(id, entry);
  try {
    target.postMessage({ id, method, args } satisfies WorkerRequest);
  } catch (e) {
    // Arguments that cannot be cloned.
    pending.delete(id);
    entry.reject(asError(e));
  }
}

export function getProjectGeneration(): number {
  return projectGeneration;
}

// Called only by the project reset, which cancels the pending requests right after.
export function bumpProjectGeneration(): number {
  projectGeneration += 1;
  return projectGeneration;
}

export function cancelPendingRequests(): void {
  const waiting = [...pending.values()];
  pending.clear();
  for (const entry of waiting) entry.reject(new Error(CANCELLED_MESSAGE));
}

export function pendingRequestCount(): number {
  return pending.size;
}

// A request whose answer resolves the promise while the generation of its sending is current; an answer for a
// superseded project rejects it as cancelled.
export function callWorker<T = unknown>(method: string, ...args: unknown[]): Promise<T> {
  const sentIn = projectGeneration;
  return new Promise<T>((resolve, reject) =>
    send(method, args, {
      resolve: (value) => (sentIn === projectGeneration ? resolve(value as T) : reject(new Error(CANCELLED_MESSAGE))),
      reject,
    }),
  );
}

export function notifyWorker(method: string, ...args: unknown[]): void {
  send(method, args, {
    resolve: () => {},
    reject: (error) => console.warn(`[VoxcClient] ${method} 失败:`, error),
  });
}

// Loads the module in the worker; the first call also bounds how long the worker may take to answer.
export function init(): Promise<unknown> {
  const answer = callWorker('init');
  if (!answered && !startFailure) {
    const timer = setTimeout(
      () => failStart(`${WORKER_START_TIMEOUT_MS / 1000} 秒内没有应答`),
      WORKER_START_TIMEOUT_MS,
    );
    const stop = () => clearTimeout(timer);
    answer.then(stop, stop);
  }
  return answer;
}

export const isWasmLoaded = () => callWorker<boolean>('isWasmLoaded');
// The wasm module the worker compiled, for the page's main-thread copy to instantiate (null when it has none).
export const compiledModule = () => callWorker<WebAssembly.Module | null>('compiledModule');
// Runs the module's code once on a small program of its own, before a project needs it.
export const warmUp = () => notifyWorker('warmUp');
export const isProjectCompiled = () => callWorker<boolean>('isProjectCompiled');
export const openProject = (config: ProjectConfig, userFiles: SourceInput[], stdlibFiles: SourceInput[]) =>
  callWorker<boolean>('openProject', config, userFiles, stdlibFiles);
export const closeProject = () => notifyWorker('closeProject');
export const didChangeSource = (path: string, text: string) => notifyWorker('didChangeSource', path, text);
// Replaced stretches of a source the worker holds (0-based, columns in code points), each in the text the one
// before it left: one message however many.
export const didChangeSourceEdits = (path: string, edits: readonly EditRecord[]) =>
  notifyWorker('didChangeSourceEdits', path, edits);
export const didCreateSource = (path: string, text = '') => notifyWorker('didCreateSource', path, text);
export const didDeleteSource = (path: string) => notifyWorker('didDeleteSource', path);
export const didRenameSource = (oldPath: string, newPath: string) => notifyWorker('didRenameSource', oldPath, newPath);
export const hover = (path: string, line: number, column: number) =>
  callWorker<HoverRecord | null>('hover', path, line, column);
export const format = (path: string) => callWorker<EditRecord[]>('format', path);
export const sourceElements = (path: string) => callWorker<ElementNode[]>('sourceElements', path);
export const signatureHelp = (path: string, line: number, column: number, triggerChar: string) =>
  callWorker<SignatureRecord | null>('signatureHelp', path, line, column, triggerChar);
export const findDefinition = (path: string, line: number, column: number) =>
  callWorker<DefinitionRecord | null>('findDefinition', path, line, column);
export const rename = (path: string, line: number, column: number, newName: string) =>
  callWorker<RenameRecord | null>('rename', path, line, column, newName);
export const smartEnter = (path: string, line: number, column: number) =>
  callWorker<SmartEnterRecord | null>('smartEnter', path, line, column);
export const generateEvent = (path: string, line: number, column: number) =>
  callWorker<CodeActionRecord[] | null>('generateEvent', path, line, column);

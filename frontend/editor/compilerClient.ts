// The page's client of the compiler engine: the project generation, the table of requests waiting for a reply,
// and the engine behind them.
//
// The engine is a small interface so that the compiler worker can be plugged in once its module is built. Until
// then the stand-in engine below answers at once: it loads instantly and opens projects without diagnostics.

export interface CompilerEngine {
  // Answers one request; rejects with the engine's error text.
  call(method: string, args: unknown[]): Promise<unknown>;
}

const standInEngine: CompilerEngine = {
  call(method) {
    switch (method) {
      case 'init':
        return Promise.resolve(null);
      case 'isWasmLoaded':
      case 'isProjectCompiled':
        return Promise.resolve(true);
      case 'getSourceElements':
        return Promise.resolve([]);
      default:
        return Promise.resolve(null);
    }
  },
};

let engine: CompilerEngine = standInEngine;
let generation = 0;
let nextId = 1;
const pending = new Map<number, { reject: (e: Error) => void }>();

export function setCompilerEngine(next: CompilerEngine): void {
  engine = next;
}

export function getProjectGeneration(): number {
  return generation;
}

export function bumpProjectGeneration(): number {
  generation += 1;
  return generation;
}

export const CANCELLED_MESSAGE = 'Project switching, request cancelled';

export function cancelPendingRequests(): void {
  const waiting = [...pending.values()];
  pending.clear();
  for (const entry of waiting) entry.reject(new Error(CANCELLED_MESSAGE));
}

export function pendingRequestCount(): number {
  return pending.size;
}

// Sends one request; its reply is delivered only while the generation of its sending is still current, and a
// request cancelled by a project switch is rejected at once and its late reply dropped.
export function callWorker<T = unknown>(method: string, ...args: unknown[]): Promise<T> {
  const id = nextId++;
  const sentIn = generation;
  return new Promise<T>((resolve, reject) => {
    pending.set(id, { reject });
    engine.call(method, args).then(
      (result) => {
        if (!pending.delete(id)) return;
        if (sentIn !== generation) reject(new Error(CANCELLED_MESSAGE));
        else resolve(result as T);
      },
      (error: unknown) => {
        if (!pending.delete(id)) return;
        reject(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
}

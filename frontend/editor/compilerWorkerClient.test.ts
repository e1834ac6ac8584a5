import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { FakeWorker, settle } from './testing/fakeWorker';
import { createCompilerWorkerHandlers } from './compilerWorkerHandlers';

type Client = typeof import('./compilerWorkerClient');
let client: Client;

beforeEach(async () => {
  vi.stubGlobal('Worker', FakeWorker);
  vi.resetModules();
  client = await import('./compilerWorkerClient');
});
afterEach(() => {
  FakeWorker.closeAll();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const worker = () => {
  client.getCompilerWorker();
  return FakeWorker.made.at(-1)!;
};

// The worker's side remembers the requests and answers them when the test says so.
function scripted() {
  const w = worker();
  const requests: Array<{ id: number; method: string; args: unknown[] }> = [];
  w.serve((request) => void requests.push(request));
  return { w, requests, answer: (id: number, result: unknown) => w.reply({ id, result }) };
}

describe('compiler client', () => {
  test('starts one module worker from the worker script; ids count from 1 over calls and notifications', async () => {
    const { requests } = scripted();
    void client.hover('src/a.vx', 1, 2);
    client.didChangeSource('src/a.vx', '类 甲\n');
    void client.isWasmLoaded();
    await vi.waitFor(() => expect(requests).toHaveLength(3));
    expect(FakeWorker.made).toHaveLength(1);
    expect(String(FakeWorker.made[0].url)).toMatch(/compilerWorker\.ts/);
    expect(FakeWorker.made[0].options).toEqual({ type: 'module' });
    expect(requests).toEqual([
      { id: 1, method: 'hover', args: ['src/a.vx', 1, 2] },
      { id: 2, method: 'didChangeSource', args: ['src/a.vx', '类 甲\n'] },
      { id: 3, method: 'isWasmLoaded', args: [] },
    ]);
  });

  test('the worker the page started first is taken over, not made again', async () => {
    const early = new FakeWorker('/assets/compilerWorker-x.js', { type: 'module' });
    early.serve((request) => ({ id: request.id, result: true }));
    window.__vexorinCompilerWorker = { worker: early as unknown as Worker, errors: [] };
    await expect(client.init()).resolves.toBe(true);
    expect(FakeWorker.made).toEqual([early]);
    expect(window.__vexorinCompilerWorker).toBeUndefined();
  });

  test('an error the first-started worker met before the take-over fails its start', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const early = new FakeWorker('/assets/compilerWorker-x.js', { type: 'module' });
    window.__vexorinCompilerWorker = { worker: early as unknown as Worker, errors: [new Event('error')] };
    await expect(client.init()).rejects.toThrow(/^编译器工作线程无法启动: error/);
    expect(early.terminated).toBe(true);
  });

  test('a reply resolves its own request; an unknown id and a second reply change nothing', async () => {
    const { requests, answer, w } = scripted();
    const first = client.callWorker('isProjectCompiled');
    const second = client.callWorker('isReady');
    await vi.waitFor(() => expect(requests).toHaveLength(2));
    answer(requests[1].id, 'second');
    answer(99, 'nobody asked');
    answer(requests[0].id, 'first');
    answer(requests[0].id, 'again');
    w.reply({ id: requests[0].id, error: 'late' });
    await expect(first).resolves.toBe('first');
    await expect(second).resolves.toBe('second');
    await settle();
    expect(client.pendingRequestCount()).toBe(0);
  });

  test('a bump drops the answer of a request sent before it; cancel rejects what is pending', async () => {
    const { requests, answer } = scripted();
    const before = client.callWorker('hover', 'a.vx', 0, 0);
    await vi.waitFor(() => expect(requests).toHaveLength(1));
    expect(client.bumpProjectGeneration()).toBe(1);
    expect(client.getProjectGeneration()).toBe(1);
    const after = client.callWorker('hover', 'a.vx', 0, 0);
    answer(requests[0].id, { kind: 'markdown', text: 'old project' });
    await expect(before).rejects.toThrow(client.CANCELLED_MESSAGE);
    await vi.waitFor(() => expect(requests).toHaveLength(2));
    client.cancelPendingRequests();
    await expect(after).rejects.toThrow('Project switching, request cancelled');
    expect(client.pendingRequestCount()).toBe(0);
    answer(requests[1].id, 'late');
    await settle();
    expect(client.pendingRequestCount()).toBe(0);
  });

  test('the worker names a method it does not know: a call rejects with it, a notification logs it', async () => {
    const handlers = createCompilerWorkerHandlers({
      importLoader: () => Promise.reject(new Error('no module here')),
      fetchAsset: async () => ({ ok: false, status: 404 }),
    });
    worker().serve((request) => handlers.handleMessage(request));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(client.callWorker('x')).rejects.toThrow(/^未知方法: x$/);
    client.notifyWorker('y', 1);
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith('[VoxcClient] y 失败:', new Error('未知方法: y')));
    // A known method without a module answers its empty answer.
    await expect(client.init()).resolves.toBe(false);
    await expect(client.hover('a.vx', 0, 0)).resolves.toBeNull();
  });

  test.each(['error', 'messageerror'] as const)(
    'a worker failing with %s before its first reply rejects every request, now and later',
    async (type) => {
      vi.spyOn(console, 'error').mockImplementation(() => {});
      const w = worker();
      const init = client.init();
      const hover = client.hover('a.vx', 0, 0);
      w.fail(type, 'SyntaxError: Unexpected token');
      await expect(init).rejects.toThrow(/^编译器工作线程无法启动/);
      await expect(hover).rejects.toThrow(/^编译器工作线程无法启动/);
      await expect(client.isWasmLoaded()).rejects.toThrow(/^编译器工作线程无法启动/);
      expect(w.terminated).toBe(true);
      expect(client.pendingRequestCount()).toBe(0);
    },
  );

  test('a worker that never answers init fails after the bounded wait', async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    worker().serve(() => undefined);
    const init = client.init();
    const outcome = init.catch((e: Error) => e.message);
    const other = client.isWasmLoaded().catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(client.WORKER_START_TIMEOUT_MS - 1);
    expect(client.pendingRequestCount()).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toMatch(/^编译器工作线程无法启动: 30 秒内没有应答/);
    expect(await other).toMatch(/无法启动/);
  });

  test('an error after the worker has answered is logged and leaves requests waiting', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { w, requests, answer } = scripted();
    const init = client.init();
    await vi.waitFor(() => expect(requests).toHaveLength(1));
    answer(requests[0].id, true);
    await expect(init).resolves.toBe(true);
    const hover = client.hover('a.vx', 0, 0);
    await vi.waitFor(() => expect(requests).toHaveLength(2));
    w.fail('error', 'later');
    expect(error).toHaveBeenCalledWith('[VoxcClient] Worker 错误:', expect.any(Event));
    expect(client.pendingRequestCount()).toBe(1);
    answer(requests[1].id, null);
    await expect(hover).resolves.toBeNull();
  });
});

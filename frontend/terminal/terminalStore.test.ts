import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

// The native side: command handlers that may answer later, every call recorded, and the two events.
type Handler = (args: Record<string, unknown>) => unknown;
const calls: Array<[string, Record<string, unknown>]> = [];
let handlers: Record<string, Handler> = {};
const listeners = new Map<string, (payload: unknown) => void>();
vi.mock('../base/host', () => ({
  hasHost: () => true,
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    const h = handlers[cmd];
    if (!h) throw `no handler for ${cmd}`;
    return h(args);
  },
  listen: async (event: string, handler: (payload: unknown) => void) => {
    listeners.set(event, handler);
    return () => listeners.delete(event);
  },
}));

const { useTerminalStore, attachTerminalView } = await import('./terminalStore');
const { useLayoutStore } = await import('../base/layoutStore');
const { HELD_LIMIT } = await import('./terminalOutput');

const store = () => useTerminalStore.getState();
const titles = () => store().terminals.map((t) => t.title);
const emit = (event: string, payload: unknown) => listeners.get(event)!(payload);
let nextId = 1;
const created = () => ({ id: `id-${nextId++}`, title: 'ignored' });

beforeEach(() => {
  calls.length = 0;
  handlers = { create_terminal: created, close_terminal: () => null };
  useTerminalStore.setState({ terminals: [], activeTerminalId: null, nextIndex: 1 });
  useLayoutStore.setState((s) => ({
    terminalSettings: { ...s.terminalSettings, defaultShell: 'powershell' },
    developerSettings: { terminalDebugLog: false },
  }));
});
afterEach(() => vi.restoreAllMocks());

describe('tabs and their numbers', () => {
  // Each step: "+" creates, "x N" closes the tab with number N, "s N" shows it; then the titles and the shown tab.
  test.each([
    { steps: ['+', '+', '+'], titles: ['终端 1', '终端 2', '终端 3'], active: '终端 3' },
    { steps: ['+', '+', '+', 'x 3'], titles: ['终端 1', '终端 2'], active: '终端 2' },
    { steps: ['+', '+', '+', 'x 3', '+'], titles: ['终端 1', '终端 2', '终端 4'], active: '终端 4' },
    { steps: ['+', '+', '+', 's 1', 'x 2'], titles: ['终端 1', '终端 3'], active: '终端 1' },
    { steps: ['+', '+', 's 1', 'x 1'], titles: ['终端 2'], active: '终端 2' },
    { steps: ['+', 'x 1'], titles: [], active: null },
    { steps: ['+', '+', 'x 1', 'x 2', '+'], titles: ['终端 3'], active: '终端 3' },
  ])('$steps', async ({ steps, titles: expected, active }) => {
    for (const step of steps) {
      const [op, n] = step.split(' ');
      const byNumber = () => store().terminals.find((t) => t.index === Number(n))!.id;
      if (op === '+') await store().createTerminal();
      else if (op === 'x') await store().closeTerminal(byNumber());
      else store().setActiveTerminal(byNumber());
    }
    expect(titles()).toEqual(expected);
    const shown = store().terminals.find((t) => t.id === store().activeTerminalId);
    expect(shown?.title ?? null).toBe(active);
  });

  test('a new terminal gets only the default shell, read when it is created', async () => {
    await store().createTerminal();
    useLayoutStore.getState().setTerminalSettings({ defaultShell: 'gitbash' });
    await store().createTerminal();
    expect(calls.filter(([c]) => c === 'create_terminal').map(([, a]) => a)).toEqual([
      { shell: 'powershell' },
      { shell: 'gitbash' },
    ]);
  });

  test('two quick creations are numbered in the order their replies arrive', async () => {
    const answers: Array<() => void> = [];
    handlers.create_terminal = () =>
      new Promise((resolve) => {
        const id = `slow-${answers.length}`;
        answers.push(() => resolve({ id, title: '' }));
      });
    const first = store().createTerminal();
    const second = store().createTerminal();
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1]();
    await second;
    answers[0]();
    await first;
    expect(store().terminals.map((t) => [t.id, t.title])).toEqual([
      ['slow-1', '终端 1'],
      ['slow-0', '终端 2'],
    ]);
  });

  test('a failed creation is logged and adds no tab', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    handlers.create_terminal = () => {
      throw 'openpty failed';
    };
    await store().createTerminal();
    expect(store().terminals).toEqual([]);
    expect(error).toHaveBeenCalledWith('[Terminal] 创建终端失败:', 'openpty failed');
  });

  test('debug lines are written only while the developer setting is on', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    await store().createTerminal();
    expect(log).not.toHaveBeenCalled();
    useLayoutStore.getState().setDeveloperSettings({ terminalDebugLog: true });
    await store().createTerminal();
    const lines = log.mock.calls.map((c) => c[0] as string);
    expect(lines[0]).toBe('[Terminal] 开始创建终端...');
    expect(lines[1]).toMatch(/^\[Terminal\] 创建成功: id-\d+ \(\d+\.\dms\)$/);
    expect(lines[2]).toBe('[Terminal] 已添加到 store');
  });

  test('closing waits for the service and removes the tab even when the close fails', async () => {
    await store().createTerminal();
    handlers.close_terminal = () => {
      throw 'poisoned lock: another task failed inside';
    };
    const id = store().terminals[0].id;
    await store().closeTerminal(id);
    expect(calls.at(-1)).toEqual(['close_terminal', { id }]);
    expect(store().terminals).toEqual([]);
  });

  test('reset closes every listed terminal and starts the numbers again', async () => {
    await store().createTerminal();
    await store().createTerminal();
    const ids = store().terminals.map((t) => t.id);
    calls.length = 0;
    store().reset();
    expect(calls).toEqual(ids.map((id) => ['close_terminal', { id }]));
    expect(store()).toMatchObject({ terminals: [], activeTerminalId: null, nextIndex: 1 });
    await store().createTerminal();
    expect(titles()).toEqual(['终端 1']);
  });

  test('an exit dims the tab once', async () => {
    await store().createTerminal();
    const id = store().terminals[0].id;
    store().markExited(id);
    const after = store().terminals;
    store().markExited(id);
    expect(after[0].exited).toBe(true);
    expect(store().terminals).toBe(after);
  });
});

describe('output before a view is there', () => {
  const view = () => {
    const seen: string[] = [];
    return { seen, sink: { output: (d: string) => seen.push(d), exit: () => seen.push('<exit>') } };
  };

  test('output sent before the reply and before the view attaches reaches the view first, in order', async () => {
    handlers.create_terminal = () => {
      // The shell prints while the reply that names it is still on its way.
      emit('terminal-output', { id: 'early', data: 'a' });
      return { id: 'early', title: '' };
    };
    await store().createTerminal();
    emit('terminal-output', { id: 'early', data: 'b' });
    emit('terminal-output', { id: 'someone-else', data: 'x' });
    const v = view();
    attachTerminalView('early', v.sink);
    emit('terminal-output', { id: 'early', data: 'c' });
    expect(v.seen).toEqual(['a', 'b', 'c']);
  });

  test('an exit before the view attaches is shown by it; after a detach the next view still learns of it', async () => {
    await store().createTerminal();
    const id = store().terminals[0].id;
    emit('terminal-output', { id, data: '$ ' });
    emit('terminal-exit', { id, code: 0 });
    const first = view();
    const detach = attachTerminalView(id, first.sink);
    expect(first.seen).toEqual(['$ ', '<exit>']);
    detach();
    emit('terminal-output', { id, data: 'late' });
    const second = view();
    attachTerminalView(id, second.sink);
    expect(second.seen).toEqual(['<exit>']);
  });

  test('held output keeps only the newest part of a flood', async () => {
    await store().createTerminal();
    const id = store().terminals[0].id;
    const chunk = 'x'.repeat(8192);
    for (let i = 0; i < 100; i++) emit('terminal-output', { id, data: i === 99 ? 'end' : chunk });
    const v = view();
    attachTerminalView(id, v.sink);
    expect(v.seen.join('').length).toBeLessThanOrEqual(HELD_LIMIT);
    expect(v.seen.at(-1)).toBe('end');
  });

  test('output of a closed terminal or of no known terminal is dropped', async () => {
    await store().createTerminal();
    const id = store().terminals[0].id;
    await store().closeTerminal(id);
    emit('terminal-output', { id, data: 'after close' });
    emit('terminal-output', { id: 'stranger', data: 'x' });
    emit('terminal-output', { id: 42, data: 'not an event of ours' });
    const a = view();
    const b = view();
    attachTerminalView(id, a.sink);
    attachTerminalView('stranger', b.sink);
    expect([...a.seen, ...b.seen]).toEqual([]);
  });
});

import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { DiagnosticRecord } from './compilerRecords';

// The native side: one answer per command, a promise the test may hold back.
type Answer = (args: Record<string, unknown>) => unknown;
let commands: Record<string, Answer> = {};
const calls: string[] = [];
vi.mock('../base/host', () => ({
  hasHost: () => true,
  invoke: async (cmd: string, args: Record<string, unknown>) => {
    calls.push(`${cmd} ${args.path}`);
    return commands[cmd](args);
  },
}));

let generation = 0;
const worker = {
  getProjectGeneration: () => generation,
  init: vi.fn(async () => true),
  isWasmLoaded: vi.fn(async () => true),
  warmUp: vi.fn(),
  openProject: vi.fn(async (..._args: unknown[]) => true),
  isProjectCompiled: vi.fn(async () => true),
  closeProject: vi.fn(),
  didChangeSource: vi.fn(),
  didCreateSource: vi.fn(),
  didDeleteSource: vi.fn(),
  didRenameSource: vi.fn(),
};
vi.mock('./compilerWorkerClient', () => worker);

const mainCopy = {
  loadCompilerModule: vi.fn(async () => {}),
  openProject: vi.fn(async (..._args: unknown[]) => true),
  isServiceReady: vi.fn(() => true),
  closeProject: vi.fn(),
  didChangeSource: vi.fn(),
  didDeleteSource: vi.fn(),
  didRenameSource: vi.fn(),
  lintFile: vi.fn((_path: string): DiagnosticRecord[] => []),
  lintAll: vi.fn((): DiagnosticRecord[] => []),
};
vi.mock('./compilerMain', () => ({ compilerMain: mainCopy }));

const { useVexorinStore } = await import('./vexorinStore');
const { useLayoutStore } = await import('../base/layoutStore');
const { useProjectStore } = await import('../project/projectStore');
const store = () => useVexorinStore.getState();
const initial = useVexorinStore.getState();

const diag = (uri: string, level: DiagnosticRecord['level'] = 'error'): DiagnosticRecord => ({
  uri,
  startLine: 0,
  startCol: 0,
  endLine: 0,
  endCol: 1,
  message: `${level} in ${uri}`,
  level,
  key: 'k',
});
const scan = (path: unknown) => [
  { relative_path: `${String(path).split(/[\\/]/).pop()}.vx`, content: '类 甲\n结束 类\n' },
];

// What the project reset does to this store.
function reset() {
  generation++;
  store().closeProject();
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  calls.length = 0;
  commands = {
    scan_vexorin_sources: ({ path }) => scan(path),
    scan_stdlib_sources: () => [{ relative_path: '基本库/对象.vx', content: '类 对象\n结束 类\n' }],
    read_file_content: () => {
      throw '文件不存在';
    },
  };
  for (const f of [...Object.values(worker), ...Object.values(mainCopy)]) if (vi.isMockFunction(f)) f.mockReset();
  useVexorinStore.setState({ ...initial, wasmReady: true });
  useLayoutStore.setState((s) => ({ editorSettings: { ...s.editorSettings, hideStdlibDiagnostics: true } }));
});
afterEach(() => {
  store().closeProject();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('opening a project', () => {
  test('scans, reads vexorin.json, compiles in both copies, becomes ready and lints the project', async () => {
    commands.read_file_content = ({ path }) => {
      expect(path).toBe('C:/work/demo/vexorin.json');
      return JSON.stringify({ package_name: 'a.b', platform: 'android', debug: false });
    };
    worker.isProjectCompiled.mockResolvedValueOnce(false);
    mainCopy.lintAll.mockReturnValue([diag('src/a.vx'), diag('基本库/对象.vx'), diag('src/a.vx', 'warning')]);
    await store().openProject('C:\\work\\demo');
    const expected = [
      { packageName: 'a.b', platform: 'android', debug: false },
      [{ relativePath: 'demo.vx', content: '类 甲\n结束 类\n' }],
      [{ relativePath: '基本库/对象.vx', content: '类 对象\n结束 类\n' }],
    ];
    expect(worker.openProject).toHaveBeenCalledWith(...expected);
    expect(mainCopy.openProject).toHaveBeenCalledWith(...expected);
    expect(store()).toMatchObject({ ready: true, compiled: false, compiling: false });
    // The first diagnostics come at the first idle moment, with no pause before them.
    await vi.advanceTimersByTimeAsync(0);
    // The standard library's findings are hidden; the project's are grouped by file and counted.
    expect(store().diagnostics).toEqual({ 'src/a.vx': [diag('src/a.vx'), diag('src/a.vx', 'warning')] });
    expect(store()).toMatchObject({ errorCount: 1, warningCount: 1, diagnosticsVersion: 1 });
    expect(store().getDiagnosticsForFile('src/b.vx')).toEqual([]);
  });

  test('the main-thread copy loads while the sources are scanned, compiles while the worker compiles and lints at once', async () => {
    let scanned!: () => void;
    const answer = commands.scan_vexorin_sources;
    commands.scan_vexorin_sources = (args) => new Promise((resolve) => (scanned = () => resolve(answer(args))));
    let workerDone!: (well: boolean) => void;
    worker.openProject.mockImplementationOnce(() => new Promise((resolve) => (workerDone = resolve)));
    mainCopy.lintAll.mockReturnValue([diag('src/a.vx')]);
    const opening = store().openProject('/p');
    await vi.advanceTimersByTimeAsync(0);
    expect(mainCopy.loadCompilerModule).toHaveBeenCalledTimes(1);
    scanned();
    await vi.advanceTimersByTimeAsync(0);
    expect(mainCopy.openProject).toHaveBeenCalledTimes(1);
    expect(store()).toMatchObject({ ready: false, compiling: true });
    // The first diagnostics need only the main-thread copy.
    expect(store().diagnostics).toEqual({ 'src/a.vx': [diag('src/a.vx')] });
    workerDone(true);
    await opening;
    expect(store()).toMatchObject({ ready: true, compiled: true, compiling: false });
  });

  test('does nothing while compiling or before the module is ready; a failed scan ends not ready', async () => {
    useVexorinStore.setState({ compiling: true });
    await store().openProject('/p');
    useVexorinStore.setState({ compiling: false, wasmReady: false });
    await store().openProject('/p');
    expect(calls).toEqual([]);
    useVexorinStore.setState({ wasmReady: true });
    commands.scan_vexorin_sources = () => {
      throw '读取目录失败: 权限不够';
    };
    await store().openProject('/p');
    expect(store()).toMatchObject({ compiling: false, compiled: true, ready: false });
    expect(console.error).toHaveBeenCalledWith('[VexorinStore] 打开项目失败:', '读取目录失败: 权限不够');
  });

  test('a missing library folder and a failing main-thread copy still end ready', async () => {
    commands.scan_stdlib_sources = () => {
      throw '目录不存在';
    };
    mainCopy.openProject.mockRejectedValueOnce(new Error('主线程'));
    await store().openProject('/p');
    expect(worker.openProject).toHaveBeenCalledWith(expect.anything(), expect.anything(), []);
    expect(store()).toMatchObject({ ready: true, compiled: true, compiling: false });
  });

  // Each await of the first project's run, held back until the second project is open.
  const holdCommand = (cmd: string) => (release: Promise<void>) => {
    const answer = commands[cmd];
    commands[cmd] = async (args) => {
      if (String(args.path).startsWith('/first')) await release;
      return answer(args);
    };
  };
  const steps: Array<[string, (release: Promise<void>) => void]> = [
    ['scanning sources', holdCommand('scan_vexorin_sources')],
    ['scanning the library', holdCommand('scan_stdlib_sources')],
    ['reading vexorin.json', holdCommand('read_file_content')],
    ['compiling in the worker', (r) => worker.openProject.mockImplementationOnce(async () => (await r, true))],
    ['asking the worker', (r) => worker.isProjectCompiled.mockImplementationOnce(async () => (await r, true))],
    ['loading the main copy', (r) => mainCopy.loadCompilerModule.mockImplementationOnce(() => r)],
    ['compiling in the main copy', (r) => mainCopy.openProject.mockImplementationOnce(async () => (await r, true))],
  ];
  test.each(steps)('a switch while %s ends in the second project’s state', async (_step, holdBack) => {
    let release!: () => void;
    holdBack(new Promise<void>((resolve) => (release = resolve)));
    const first = store().openProject('/first');
    await vi.advanceTimersByTimeAsync(0);
    reset();
    await store().openProject('/second');
    const lintRequests = mainCopy.isServiceReady.mock.calls.length;
    const stepCalls = [worker.openProject, worker.isProjectCompiled, mainCopy.loadCompilerModule, mainCopy.openProject];
    const sent = () => calls.length + stepCalls.reduce((n, f) => n + f.mock.calls.length, 0);
    const sentBefore = sent();
    release();
    await first;
    expect(store()).toMatchObject({ ready: true, compiled: true, compiling: false });
    // The first run took no step after the switch and asked for no lint.
    const second = [{ relativePath: 'second.vx', content: '类 甲\n结束 类\n' }];
    expect(worker.openProject.mock.lastCall?.[1]).toEqual(second);
    expect(mainCopy.openProject.mock.lastCall?.[1]).toEqual(second);
    expect(mainCopy.isServiceReady.mock.calls.length).toBe(lintRequests);
    expect(sent()).toBe(sentBefore);
  });
});

describe('lint scheduling', () => {
  const ready = async () => {
    await store().openProject('/p');
    await vi.advanceTimersByTimeAsync(2000);
    mainCopy.lintAll.mockClear();
  };
  // Idle moments never come: each idle callback runs at its time-out.
  const idleAtTimeout = () =>
    vi.stubGlobal('requestIdleCallback', (run: () => void, { timeout }: { timeout: number }) =>
      setTimeout(run, timeout),
    );

  test('three edits 100 ms apart lint the file once, 300 ms and then at most 200 ms idle after the last', async () => {
    idleAtTimeout();
    await ready();
    mainCopy.lintFile.mockReturnValue([diag('src/a.vx')]);
    for (let i = 0; i < 3; i++) {
      store().requestLintFile('src/a.vx');
      await vi.advanceTimersByTimeAsync(100);
    }
    await vi.advanceTimersByTimeAsync(399);
    expect(mainCopy.lintFile).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(mainCopy.lintFile).toHaveBeenCalledTimes(1);
    expect(store().diagnostics).toEqual({ 'src/a.vx': [diag('src/a.vx')] });
  });

  test('the project run waits 800 ms and then at most 500 ms idle', async () => {
    idleAtTimeout();
    await ready();
    store().requestLintAll();
    await vi.advanceTimersByTimeAsync(1299);
    expect(mainCopy.lintAll).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(mainCopy.lintAll).toHaveBeenCalledTimes(1);
  });

  test('an edit soon after opening keeps the project run: the other files keep their findings', async () => {
    mainCopy.lintAll.mockReturnValue([diag('src/a.vx'), diag('src/b.vx')]);
    mainCopy.lintFile.mockReturnValue([diag('src/b.vx', 'warning')]);
    await store().openProject('/p');
    await vi.advanceTimersByTimeAsync(500);
    store().requestLintFile('src/b.vx');
    await vi.advanceTimersByTimeAsync(2000);
    expect(mainCopy.lintAll).toHaveBeenCalledTimes(1);
    expect(store().diagnostics).toEqual({ 'src/a.vx': [diag('src/a.vx')], 'src/b.vx': [diag('src/b.vx', 'warning')] });
    expect(store()).toMatchObject({ errorCount: 1, warningCount: 1 });
  });

  test('a project request drops a pending file run; later file runs still store', async () => {
    await ready();
    mainCopy.lintAll.mockReturnValue([diag('src/a.vx')]);
    mainCopy.lintFile.mockReturnValue([diag('src/b.vx', 'warning')]);
    store().requestLintFile('src/b.vx');
    store().requestLintAll();
    await vi.advanceTimersByTimeAsync(2000);
    expect(mainCopy.lintFile).not.toHaveBeenCalled();
    expect(store().diagnostics).toEqual({ 'src/a.vx': [diag('src/a.vx')] });
    store().requestLintFile('src/b.vx');
    await vi.advanceTimersByTimeAsync(500);
    expect(store().diagnostics).toEqual({ 'src/a.vx': [diag('src/a.vx')], 'src/b.vx': [diag('src/b.vx', 'warning')] });
  });

  test('a run waiting for an idle moment when the project closes does not run', async () => {
    const idle: Array<() => void> = [];
    vi.stubGlobal('requestIdleCallback', (run: () => void) => idle.push(run));
    await store().openProject('/p');
    await vi.advanceTimersByTimeAsync(0);
    expect(idle).toHaveLength(1);
    store().closeProject();
    idle[0]();
    expect(mainCopy.lintAll).not.toHaveBeenCalled();
  });

  test('a run whose result is superseded before it is stored changes nothing', async () => {
    await ready();
    mainCopy.lintFile.mockImplementationOnce(() => {
      store().requestLintAll();
      return [diag('src/a.vx')];
    });
    store().requestLintFile('src/a.vx');
    await vi.advanceTimersByTimeAsync(300);
    expect(mainCopy.lintFile).toHaveBeenCalledTimes(1);
    expect(store().diagnosticsVersion).toBe(1);
    expect(store().diagnostics).toEqual({});
  });

  test('a file whose lint finds nothing loses its entry; the counts are taken again', async () => {
    mainCopy.lintAll.mockReturnValue([diag('src/a.vx'), diag('src/b.vx', 'warning')]);
    await store().openProject('/p');
    await vi.advanceTimersByTimeAsync(800);
    expect(store()).toMatchObject({ errorCount: 1, warningCount: 1 });
    mainCopy.lintFile.mockReturnValue([]);
    store().requestLintFile('src/a.vx');
    await vi.advanceTimersByTimeAsync(300);
    expect(store().diagnostics).toEqual({ 'src/b.vx': [diag('src/b.vx', 'warning')] });
    expect(store()).toMatchObject({ errorCount: 0, warningCount: 1, diagnosticsVersion: 2 });
  });

  test.each([
    [true, ['src/a.vx']],
    [false, ['基本库/对象.vx', 'src/a.vx', '基本库\\集合.vx']],
  ])('hiding the library’s findings %s', async (hide, files) => {
    useLayoutStore.setState((s) => ({ editorSettings: { ...s.editorSettings, hideStdlibDiagnostics: hide } }));
    mainCopy.lintAll.mockReturnValue([diag('基本库/对象.vx'), diag('src/a.vx'), diag('基本库\\集合.vx')]);
    await store().openProject('/p');
    await vi.advanceTimersByTimeAsync(800);
    expect(Object.keys(store().diagnostics)).toEqual(files);
    expect(store().errorCount).toBe(files.length);
  });

  test('requests before ready, for other files or without the main copy do nothing', async () => {
    store().requestLintFile('src/a.vx');
    store().requestLintAll();
    store().syncSource('src/a.vx', 'x');
    await ready();
    store().requestLintFile('README.md');
    store().syncSource('README.md', 'x');
    mainCopy.isServiceReady.mockReturnValue(false);
    store().requestLintFile('src/a.vx');
    store().requestLintAll();
    await vi.advanceTimersByTimeAsync(2000);
    mainCopy.isServiceReady.mockReturnValue(true);
    expect(mainCopy.lintFile).not.toHaveBeenCalled();
    expect(mainCopy.lintAll).not.toHaveBeenCalled();
    expect(worker.didChangeSource).not.toHaveBeenCalled();
    // Both copies get a burst of edits after the next frame, with its last text.
    store().syncSource('src/a.vx', '类 甲\n');
    store().syncSource('src/a.vx', '类 乙\n');
    expect(worker.didChangeSource).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(100);
    expect(worker.didChangeSource.mock.calls).toEqual([['src/a.vx', '类 乙\n']]);
    expect(mainCopy.didChangeSource.mock.calls).toEqual([['src/a.vx', '类 乙\n']]);
  });

  test('closing the project cancels both timers and empties the map', async () => {
    mainCopy.lintAll.mockReturnValue([diag('src/a.vx')]);
    await store().openProject('/p');
    await vi.advanceTimersByTimeAsync(800);
    store().requestLintFile('src/a.vx');
    store().requestLintAll();
    store().closeProject();
    await vi.advanceTimersByTimeAsync(2000);
    expect(mainCopy.lintFile).not.toHaveBeenCalled();
    expect(store()).toMatchObject({ diagnostics: {}, errorCount: 0, diagnosticsVersion: 0, ready: false });
    expect(worker.closeProject).toHaveBeenCalled();
    expect(mainCopy.closeProject).toHaveBeenCalled();
  });
});

test('the file tree’s notes about created files reach the worker only', async () => {
  const { sourceNotifications } = await import('../base/sourceNotifications');
  sourceNotifications.didCreateSource('src/新.vx', '');
  expect(worker.didCreateSource).toHaveBeenCalledWith('src/新.vx', '');
  expect(mainCopy.didChangeSource).not.toHaveBeenCalled();
});

test('problems move with their file and go with it; both copies hear of it and the project is linted again', async () => {
  mainCopy.lintAll.mockReturnValue([diag('src/a.vx'), diag('src/sub/b.vx', 'warning'), diag('c.vx')]);
  await store().openProject('/p');
  await vi.advanceTimersByTimeAsync(1500);
  expect(store()).toMatchObject({ errorCount: 2, warningCount: 1 });
  mainCopy.lintAll.mockClear();
  mainCopy.lintAll.mockReturnValue([]);
  const files = useProjectStore.getState();

  await files.moveFiles('src', 'lib', async () => {});
  expect(Object.keys(store().diagnostics).sort()).toEqual(['c.vx', 'lib/a.vx', 'lib/sub/b.vx']);
  expect(store().diagnostics['lib/a.vx'][0].uri).toBe('lib/a.vx');
  expect(worker.didRenameSource).toHaveBeenCalledWith('src', 'lib');
  expect(mainCopy.didRenameSource).toHaveBeenCalledWith('src', 'lib');

  await files.deleteFiles('lib', async () => {});
  expect(store()).toMatchObject({ diagnostics: { 'c.vx': [diag('c.vx')] }, errorCount: 1, warningCount: 0 });
  expect(worker.didDeleteSource).toHaveBeenCalledWith('lib');
  expect(mainCopy.didDeleteSource).toHaveBeenCalledWith('lib');

  // The lint after them answers what the copies hold now.
  await vi.advanceTimersByTimeAsync(1500);
  expect(mainCopy.lintAll).toHaveBeenCalledTimes(1);
  expect(store().errorCount).toBe(0);
});

describe('loading the compiler', () => {
  test('ready when the worker has loaded it; a failure is kept as the error', async () => {
    useVexorinStore.setState({ wasmReady: false });
    worker.warmUp.mockClear();
    await store().loadWasm();
    expect(store()).toMatchObject({ wasmReady: true, loading: false, error: null });
    expect(worker.warmUp).toHaveBeenCalledTimes(1);
    useVexorinStore.setState({ wasmReady: false });
    worker.isWasmLoaded.mockResolvedValueOnce(false);
    await store().loadWasm();
    expect(store()).toMatchObject({ wasmReady: false, loading: false, error: 'libvoxc 模块加载失败' });
    worker.init.mockRejectedValueOnce(new Error('编译器工作线程无法启动: x'));
    await store().loadWasm();
    expect(store()).toMatchObject({ wasmReady: false, loading: false, error: '编译器工作线程无法启动: x' });
    expect(worker.warmUp).toHaveBeenCalledTimes(1);
  });
});

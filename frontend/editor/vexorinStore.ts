// The language store (`VexorinStore`): loads the compiler into its worker at start-up, compiles an opened project
// in both compiler copies (the worker for most editor queries, the main-thread copy for completion and lint),
// passes edits on to both, and holds the project's diagnostics with their counts.
//
// Its public shape, read by the workbench and the editor:
// - `wasmReady`, `loading`, `error` — the worker's module; `error` names why it is not ready, once.
// - `compiling`, `compiled`, `ready` — the open project; `ready` means edits and lint requests are accepted.
// - `diagnostics` (project-relative path → DiagnosticRecord[]), `errorCount`, `warningCount`, and
//   `diagnosticsVersion`, which grows with every change of the map.
// - actions `loadWasm`, `openProject` (absolute project folder), `closeProject`, `syncSource` (path, whole text),
//   `requestLintFile` (path), `requestLintAll`, `getDiagnosticsForFile` (path).
//
// No action rejects. Late answers are dropped by counters: the project generation of the compiler client for
// `openProject`, the lint-run counters for lint runs.
import { create } from 'zustand';
import { hasHost, invoke } from '../base/host';
import { useLayoutStore } from '../base/layoutStore';
import { setSourceNotificationReceiver } from '../base/sourceNotifications';
import { markWhenPainted } from '../base/startupMarks';
import { onFileChange } from '../project/projectStore';
import * as compilerWorker from './compilerWorkerClient';
import {
  countLevels,
  filterStdlibDiagnostics,
  groupByFile,
  withFileDiagnostics,
  withMovedDiagnostics,
  withoutDiagnosticsAt,
  type DiagnosticsMap,
} from './diagnostics';
import { DEFAULT_PROJECT_CONFIG, parseProjectConfig, type ProjectConfig } from './projectConfig';
import { compilerMain } from './compilerMain';
import type { DiagnosticRecord, SourceInput } from './compilerRecords';
import {
  changeSource,
  dropSourceEdits,
  flushSourceEdits,
  forgetSource,
  moveSource,
  type SourceChange,
} from './sourceEdits';

export type { DiagnosticRecord } from './compilerRecords';
export type { DiagnosticsMap } from './diagnostics';

export interface VexorinState {
  wasmReady: boolean;
  loading: boolean;
  error: string | null;
  compiling: boolean;
  compiled: boolean;
  ready: boolean;
  diagnostics: DiagnosticsMap;
  errorCount: number;
  warningCount: number;
  diagnosticsVersion: number;
  loadWasm(): Promise<void>;
  openProject(path: string): Promise<void>;
  closeProject(): void;
  // The editor's whole text after an edit, with the change itself when the editor told it.
  syncSource(path: string, text: string, change?: SourceChange): void;
  requestLintFile(path: string): void;
  requestLintAll(): void;
  getDiagnosticsForFile(path: string): DiagnosticRecord[];
}

const TAG = '[VexorinStore]';

// A file lint waits this long after the last request, then for an idle moment of at most FILE_LINT_IDLE_MS;
// typing thus never lints every key, and a lint never holds up a frame for long.
export const FILE_LINT_DELAY_MS = 300;
export const FILE_LINT_IDLE_MS = 200;
export const PROJECT_LINT_DELAY_MS = 800;
export const PROJECT_LINT_IDLE_MS = 500;

type LintKind = 'file' | 'project';
const lintTimers: Record<LintKind, ReturnType<typeof setTimeout> | null> = { file: null, project: null };
// The newest request of each kind: only its run may store a result. A project request also supersedes a
// pending file run (the project run covers that file too), but a file request leaves a pending project run
// alone, or an edit made soon after opening would lose every other file's findings.
const lintRuns: Record<LintKind, number> = { file: 0, project: 0 };

// Also supersedes a run whose timer has fired and which waits for an idle moment.
function cancelLintTimers(): void {
  for (const kind of ['file', 'project'] as const) {
    const timer = lintTimers[kind];
    if (timer) clearTimeout(timer);
    lintTimers[kind] = null;
    lintRuns[kind]++;
  }
}

function whenIdle(run: () => void, timeout: number): void {
  const idle = (globalThis as { requestIdleCallback?: (cb: () => void, o: { timeout: number }) => number })
    .requestIdleCallback;
  if (idle) idle(run, { timeout });
  else run();
}

const isVx = (path: string) => path.endsWith('.vx');

// A scanned source file as the native side answers it.
interface SourceFile {
  relative_path: string;
  content: string;
}

const sourceInputs = (files: SourceFile[]): SourceInput[] =>
  files.map((f) => ({ relativePath: f.relative_path, content: f.content }));

async function readProjectConfig(projectPath: string): Promise<ProjectConfig> {
  try {
    const text = await invoke<string>('read_file_content', { path: `${projectPath}/vexorin.json`.replace(/\\/g, '/') });
    const config = parseProjectConfig(text);
    console.log(`${TAG} 已加载项目配置:`, config);
    return config;
  } catch {
    console.log(`${TAG} 未找到 vexorin.json，使用默认配置`);
    return { ...DEFAULT_PROJECT_CONFIG };
  }
}

// Asked once the first page is on screen: the main-thread copy's loader script comes in before a project opens.
export const preloadMainCopy = (): void => compilerMain.preloadLoader();

// The file tree's notes about created .vx files go to the worker only; the main-thread copy learns of a new file
// at its first edit, which therefore sends the whole text.
setSourceNotificationReceiver({
  didCreateSource(path, text) {
    flushSourceEdits();
    forgetSource(path);
    compilerWorker.didCreateSource(path, text);
  },
});

const hideStdlib = () => useLayoutStore.getState().editorSettings.hideStdlibDiagnostics;

// One lint run of `kind`: after `delay`, then an idle moment of at most `idle`, `lint` runs and `merge` makes the
// new map from its records without the hidden ones, unless a later request superseded it meanwhile. One timer per
// kind: a new request replaces the pending one.
function scheduleLint(
  kind: LintKind,
  delay: number,
  idle: number,
  lint: () => DiagnosticRecord[],
  merge: (records: DiagnosticRecord[]) => DiagnosticsMap,
): void {
  const pending = lintTimers[kind];
  if (pending) clearTimeout(pending);
  if (kind === 'project') lintRuns.file++;
  const run = ++lintRuns[kind];
  const superseded = () => run !== lintRuns[kind];
  lintTimers[kind] = setTimeout(() => {
    lintTimers[kind] = null;
    whenIdle(() => {
      if (superseded()) return;
      try {
        flushSourceEdits();
        const records = filterStdlibDiagnostics(lint(), hideStdlib());
        if (superseded()) return;
        const diagnostics = merge(records);
        useVexorinStore.setState((s) => ({
          diagnostics,
          ...countLevels(diagnostics),
          diagnosticsVersion: s.diagnosticsVersion + 1,
        }));
        if (kind === 'project') markWhenPainted('diagnostics-shown');
      } catch (e) {
        console.warn(`${TAG} ${kind === 'file' ? 'lintFile' : 'lintAll'} 失败:`, e);
      }
    }, idle);
  }, delay);
}

// A project run on the main-thread copy after `delay`.
function lintProject(delay: number): void {
  if (!compilerMain.isServiceReady()) return;
  scheduleLint('project', delay, PROJECT_LINT_IDLE_MS, () => compilerMain.lintAll(), groupByFile);
}

export const useVexorinStore = create<VexorinState>()((set, get) => ({
  wasmReady: false,
  loading: false,
  error: null,
  compiling: false,
  compiled: false,
  ready: false,
  diagnostics: {},
  errorCount: 0,
  warningCount: 0,
  diagnosticsVersion: 0,

  async loadWasm() {
    if (get().wasmReady || get().loading) return;
    set({ loading: true });
    try {
      await compilerWorker.init();
      const loaded = (await compilerWorker.isWasmLoaded()) === true;
      set({ wasmReady: loaded, loading: false, error: loaded ? null : 'libvoxc 模块加载失败' });
      // While the splash fades and the welcome page shows, nothing waits for the worker.
      if (loaded) compilerWorker.warmUp();
    } catch (e) {
      set({ wasmReady: false, loading: false, error: (e instanceof Error && e.message) || 'WASM 加载失败' });
    }
  },

  async openProject(path) {
    if (!get().wasmReady || !hasHost() || get().compiling) return;
    const startedIn = compilerWorker.getProjectGeneration();
    const switched = (text: string) => {
      if (compilerWorker.getProjectGeneration() === startedIn) return false;
      console.log(`${TAG} ${text}`, path);
      return true;
    };
    set({ compiling: true, compiled: false, ready: false });
    // The main-thread copy loads while the sources are scanned; it asks the worker for the module the worker
    // compiled, ahead of the project that keeps the worker busy.
    const mainLoaded = compilerMain.loadCompilerModule();
    try {
      // The three reads go out together: each answer waits for the native side and then for this thread.
      const scanned = invoke<SourceFile[]>('scan_vexorin_sources', { path });
      const scannedLibrary = invoke<SourceFile[]>('scan_stdlib_sources', { path }).then(sourceInputs, (e) => {
        console.warn(`${TAG} 扫描基本库文件夹失败（可能不存在）:`, e);
        return [];
      });
      const configRead = readProjectConfig(path);
      const userFiles = sourceInputs(await scanned);
      if (switched('项目已切换，放弃编译:')) return;
      console.log(`${TAG} 扫描到 ${userFiles.length} 个 .vx 文件`);
      const stdlibFiles = await scannedLibrary;
      if (stdlibFiles.length > 0) console.log(`${TAG} 扫描到 ${stdlibFiles.length} 个基本库 .vx 文件`);
      if (switched('项目已切换，放弃编译:')) return;
      const config = await configRead;
      if (switched('项目已切换，放弃编译:')) return;
      // Both copies compile at once, the worker on its own thread: the first diagnostics come from the
      // main-thread copy, which need not wait for the worker's compile.
      const workerCompiled = compilerWorker.openProject(config, userFiles, stdlibFiles);
      workerCompiled.catch(() => {}); // awaited below, after the main-thread copy
      try {
        await mainLoaded;
        if (switched('项目已切换，丢弃编译结果:')) return;
        await compilerMain.openProject(config, userFiles, stdlibFiles);
        console.log(`${TAG} 主线程编译器初始化完成`);
      } catch (e) {
        console.warn(`${TAG} 主线程编译器初始化失败（诊断功能可能不可用）:`, e);
      }
      if (switched('项目已切换，丢弃编译结果:')) return;
      // The project's first diagnostics are what the user waits for, and they need only this copy: no pause
      // before them, and no wait for the worker's compile.
      lintProject(0);
      const compiledWell = await workerCompiled;
      if (switched('项目已切换，放弃编译结果:')) return;
      const compiled = (await compilerWorker.isProjectCompiled()) === true;
      if (switched('项目已切换，放弃编译结果:')) return;
      set({ ready: true, compiled, compiling: false });
      if (compiledWell) console.log(`${TAG} 项目编译成功`);
      else console.warn(`${TAG} 项目编译完成但有错误（编译器仍可用）`);
    } catch (e) {
      if (switched('编译被项目切换中断:')) return;
      console.error(`${TAG} 打开项目失败:`, e);
      set({ compiling: false, compiled: true, ready: false });
    }
  },

  closeProject() {
    dropSourceEdits();
    compilerWorker.closeProject();
    try {
      compilerMain.closeProject();
    } catch {
      // The main-thread copy's state is dropped either way.
    }
    cancelLintTimers();
    set({
      ready: false,
      compiled: false,
      compiling: false,
      diagnostics: {},
      errorCount: 0,
      warningCount: 0,
      diagnosticsVersion: 0,
    });
  },

  syncSource(path, text, change) {
    if (!get().ready || !isVx(path)) return;
    changeSource(path, text, change);
  },

  requestLintFile(path) {
    if (!get().ready || !isVx(path) || !compilerMain.isServiceReady()) return;
    // A file's run stores its list under the requested path, whatever addresses its records carry.
    scheduleLint(
      'file',
      FILE_LINT_DELAY_MS,
      FILE_LINT_IDLE_MS,
      () => compilerMain.lintFile(path),
      (records) => withFileDiagnostics(get().diagnostics, path, records),
    );
  },

  requestLintAll() {
    if (get().ready) lintProject(PROJECT_LINT_DELAY_MS);
  },

  getDiagnosticsForFile(path) {
    return get().diagnostics[path] ?? [];
  },
}));

// A file or folder moved or deleted by anyone (the tree, the assistant, Git): both copies move or drop its sources
// and its problems move or go with it, at once; the project is linted again, since another file may have used a
// class of one that is gone.
onFileChange((change) => {
  if (change.kind !== 'moved' && change.kind !== 'deleted') return;
  const { ready, compiling } = useVexorinStore.getState();
  if (!ready && !compiling) return;
  // An edit still waiting for the frame belongs to the path it was made under.
  flushSourceEdits();
  if (change.kind === 'moved') {
    compilerWorker.didRenameSource(change.from, change.to);
    compilerMain.didRenameSource(change.from, change.to);
    moveSource(change.from, change.to);
  } else {
    compilerWorker.didDeleteSource(change.path);
    compilerMain.didDeleteSource(change.path);
    forgetSource(change.path);
  }
  useVexorinStore.setState((s) => {
    const diagnostics =
      change.kind === 'moved'
        ? withMovedDiagnostics(s.diagnostics, change.from, change.to)
        : withoutDiagnosticsAt(s.diagnostics, change.path);
    return { diagnostics, ...countLevels(diagnostics), diagnosticsVersion: s.diagnosticsVersion + 1 };
  });
  useVexorinStore.getState().requestLintAll();
});

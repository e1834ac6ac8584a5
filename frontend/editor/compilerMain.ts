// The main-thread copy of the compiler (`CompilerMain`): it compiles the open project a second time, beside
// the worker, and answers the two requests the editor needs at once or often — completion and lint — without a
// message exchange. It is loaded when the first project opens, from the wasm module the worker compiled.
//
// No operation rejects or throws: failures are logged with a "[VexorinService]" line and answer the empty
// answer. While the compile step waits between batches the project counts as not compiled, so requests made
// then answer nothing.
import { CompilerCopy, pageModuleEnv, withGivenModule, type CopyLog, type ModuleEnv } from './compilerCopy';
import { compiledModule } from './compilerWorkerClient';
import type { ProjectConfig } from './projectConfig';
import {
  completionRecords,
  cursorParams,
  diagnosticRecords,
  type CompletionRecord,
  type DiagnosticRecord,
  type EditRecord,
  type SourceInput,
} from './compilerRecords';

const TAG = '[VexorinService]';
// User files added to the source list between two turns of the page.
const BATCH = 20;

const log: CopyLog = {
  fsMissing: () => console.warn(`${TAG} WASM FS 不可用，跳过标准库写入`),
  stdlibWriteFailed: (path, e) => console.warn(`${TAG} 基本库文件写入失败: ${path}`, e),
  stdlibFetchFailed: (name, status) => console.warn(`${TAG} 标准库文件加载失败: ${name} (${status})`),
  stdlibWritten: (written, total, folder) =>
    console.log(
      folder === null
        ? `${TAG} 基本库写入完成（项目本地）: ${written}/${total} → /stdlib`
        : `${TAG} 标准库写入完成（web）: ${written}/${total} (${folder}) → /stdlib`,
    ),
  serviceCreated: (config) =>
    console.log(`${TAG} IDEService 创建完成 (平台: ${config.platform}, 包名: ${config.packageName})`),
};

const turn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

export function createCompilerMain(given: ModuleEnv = pageModuleEnv, yieldToPage: () => Promise<void> = turn) {
  // The loader's import is shared: one asked ahead (preloadLoader) is the one the load uses; a failed one is
  // asked again.
  let loader: Promise<unknown> | null = null;
  const importLoader = () =>
    (loader ??= given.importLoader().catch((e: unknown) => {
      loader = null;
      throw e;
    }));
  const env: ModuleEnv = { ...given, importLoader };
  const copy = new CompilerCopy(env, log);
  let loading: Promise<void> | null = null;
  const ready = () => copy.module !== null && copy.service !== null;

  // One attempt per page: a failed load is not tried again.
  function loadCompilerModule(): Promise<void> {
    if (copy.module) return Promise.resolve();
    loading ??= copy.load(`libvoxc 模块加载失败：未找到 voxc 命名空间`).then(
      () => console.log(`${TAG} WASM 模块加载完成`),
      (e) => console.error(`${TAG} WASM 加载失败:`, e),
    );
    return loading;
  }

  // The loader's script, small beside the module, imported while the page has nothing else to do: at a project's
  // open the module then waits only for the worker's compiled module, not for this script behind the page's work.
  function preloadLoader(): void {
    if (!copy.module) importLoader().catch(() => {});
  }

  async function compile(serial: number, userFiles: readonly SourceInput[]): Promise<boolean> {
    if (!ready()) return false;
    const M = copy.module!;
    const service = copy.service!;
    const list = new M.SourceList();
    try {
      await yieldToPage();
      console.log(`${TAG} 开始编译 ${userFiles.length} 个用户文件...`);
      if (!copy.isCurrent(serial)) return false;
      for (const entry of copy.compileList) copy.addSource(list, entry.fileName, entry.content);
      if (copy.compileList.length > 0) console.log(`${TAG} 已加入 ${copy.compileList.length} 个标准库文件到编译列表`);
      for (let i = 0; i < userFiles.length; i++) {
        copy.addSource(list, userFiles[i].relativePath, userFiles[i].content);
        if ((i + 1) % BATCH === 0 && i + 1 < userFiles.length) {
          await yieldToPage();
          if (!copy.isCurrent(serial)) return false;
        }
      }
      await yieldToPage();
      if (!copy.isCurrent(serial)) return false;
      const start = performance.now();
      const result = service.compileSources(list);
      copy.projectCompiled = true;
      console.log(`${TAG} compileSources 完成，耗时 ${Math.round(performance.now() - start)}ms，结果: ${result}`);
      return result;
    } catch (e) {
      console.error(`${TAG} compileSources 失败:`, e);
      if (copy.isCurrent(serial)) copy.projectCompiled = false;
      return false;
    } finally {
      list.delete();
    }
  }

  async function openProject(
    config: ProjectConfig,
    userFiles: readonly SourceInput[],
    stdlibFiles: readonly SourceInput[],
  ): Promise<boolean> {
    if (!copy.module) {
      console.error(`${TAG} openProject 失败：WASM 未加载`);
      return false;
    }
    return copy.openProject(
      config,
      userFiles,
      stdlibFiles,
      (serial) => compile(serial, userFiles),
      (e) => console.error(`${TAG} openProject 失败:`, e),
    );
  }

  function closeProject(): void {
    copy.close();
    console.log(`${TAG} 项目已关闭`);
  }

  function didChangeSource(path: string, text: string): void {
    if (!ready()) return;
    try {
      copy.changeSource(path, text);
    } catch (e) {
      console.error(`${TAG} didChangeSource 失败:`, e);
    }
  }

  // The replaced stretches of a source this copy holds (the editor's changes after the first), in order.
  function didChangeSourceEdits(path: string, edits: readonly EditRecord[]): void {
    if (!ready()) return;
    try {
      copy.changeSourceEdits(path, edits);
    } catch (e) {
      console.error(`${TAG} didChangeSourceEdits 失败:`, e);
    }
  }

  // A file or folder deleted or moved: its sources go or move with it, so no lint reports them any longer.
  function didDeleteSource(path: string): void {
    if (!ready()) return;
    try {
      copy.deletePath(path);
    } catch (e) {
      console.error(`${TAG} didDeleteSource 失败:`, e);
    }
  }

  function didRenameSource(from: string, to: string): void {
    if (!ready()) return;
    try {
      copy.movePath(from, to);
    } catch (e) {
      console.error(`${TAG} didRenameSource 失败:`, e);
    }
  }

  // The known sources are not consulted: a file this copy has not seen answers what the module makes of it.
  function complete(path: string, line: number, column: number, partial = '', triggerChar = ''): CompletionRecord[] {
    if (!ready() || !copy.projectCompiled) return [];
    try {
      return copy.withUri(path, (uri) => {
        const params = cursorParams(copy.module!, uri, line, column);
        try {
          params.lineText = '';
          params.partial = partial;
          params.triggerChar = triggerChar;
          return completionRecords(copy.service!.complete(params));
        } finally {
          params.delete();
        }
      });
    } catch (e) {
      console.error(`${TAG} complete 失败:`, e);
      return [];
    }
  }

  function lintFile(path: string): DiagnosticRecord[] {
    if (!ready() || !copy.projectCompiled) return [];
    try {
      return copy.withUri(path, (uri) => diagnosticRecords(copy.service!.lintFile(uri), false));
    } catch (e) {
      console.error(`${TAG} lintFile 失败:`, e);
      return [];
    }
  }

  function lintAll(): DiagnosticRecord[] {
    if (!ready() || !copy.projectCompiled) return [];
    try {
      return diagnosticRecords(copy.service!.lintAll(), false);
    } catch (e) {
      console.error(`${TAG} lintAll 失败:`, e);
      return [];
    }
  }

  return {
    loadCompilerModule,
    preloadLoader,
    isServiceReady: () => copy.isServiceReady(),
    openProject,
    closeProject,
    didChangeSource,
    didChangeSourceEdits,
    didDeleteSource,
    didRenameSource,
    complete,
    lintFile,
    lintAll,
  };
}

export type CompilerMain = ReturnType<typeof createCompilerMain>;

// The page's one main-thread copy.
export const compilerMain = createCompilerMain(withGivenModule(pageModuleEnv, () => compiledModule()));

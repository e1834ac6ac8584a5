// The compiler worker's requests: one row per method with the condition it needs, the answer it gives when
// the condition fails or the module throws, and the module call. The worker script (compilerWorker.ts) feeds
// messages to `handleMessage`; tests drive the same table with a module loaded in node.
//
// Conditions: "loaded" — the module is loaded; "open" — loaded and a service is open; "compiled" — open and the
// project compiled; "known" — compiled and the request's path (its first argument) among the service's sources.
import type * as Voxc from '../../libvoxc/bind/libvoxc';
import { CompilerCopy, type ModuleEnv } from './compilerCopy';
import type { ProjectConfig } from './projectConfig';
import { warmUpModule } from './compilerWarmUp';
import {
  codeActionRecords,
  completionRecords,
  cursorParams,
  definitionRecord,
  diagnosticRecords,
  formattingRecords,
  highlightRecords,
  hoverRecord,
  referencesRecord,
  renameRecord,
  renameSymbolRecord,
  signatureHelpParams,
  signatureRecord,
  smartEnterRecord,
  sourceElementRecords,
  toFileUri,
  workspaceElementsRecord,
  type EditRecord,
  type SourceInput,
} from './compilerRecords';

export interface WorkerRequest {
  id: number;
  method: string;
  args: unknown[];
}

export type WorkerResponse = { id: number; result?: unknown } | { id: number; error: string };

type Condition = 'none' | 'loaded' | 'open' | 'compiled' | 'known';

interface Row {
  when: Condition;
  // The answer when the condition fails or the module throws; a function makes it from the arguments.
  empty: unknown;
  run(...args: never[]): unknown;
  // Called when the condition fails.
  unmet?(): void;
}

// One row of the table; `run` takes the request's arguments in order.
function row<A extends unknown[]>(
  when: Condition,
  empty: unknown,
  run: (...args: A) => unknown,
  unmet?: () => void,
): Row {
  return { when, empty, run: run as Row['run'], unmet };
}

const TAG = '[VoxcWorker]';

export function createCompilerWorkerHandlers(env: ModuleEnv) {
  const copy = new CompilerCopy(env, {
    contextCreated: () => console.log(`${TAG} Context(options) 创建成功`),
    contextFallback: (e) => console.warn(`${TAG} Context(options) 失败，尝试旧版 API:`, e),
    serviceCreated: () => console.log(`${TAG} IDEService 创建成功`),
  });
  const M = () => copy.module!;
  const service = () => copy.service!;

  function holds(when: Condition, path: unknown): boolean {
    const open = copy.module !== null && copy.isServiceReady();
    switch (when) {
      case 'none':
        return true;
      case 'loaded':
        return copy.module !== null;
      case 'open':
        return open;
      case 'compiled':
        return open && copy.projectCompiled;
      case 'known':
        return open && copy.projectCompiled && typeof path === 'string' && copy.isKnown(path);
    }
  }
  const unmetWarning = (handler: string) => () =>
    console.warn(`${TAG} ${handler} 前置条件不满足:`, {
      serviceOpen: copy.isServiceReady(),
      wasmLoaded: copy.module !== null,
      projectCompiled: copy.projectCompiled,
    });

  // A cursor request on `path`: its address and parameters live for the one call.
  const atCursor = <R>(path: string, line: number, column: number, ask: (p: Voxc.CompletionParams) => R): R =>
    copy.withUri(path, (uri) => {
      const params = cursorParams(M(), uri, line, column);
      try {
        return ask(params);
      } finally {
        params.delete();
      }
    });

  // Set by the first project's set-up: a warm-up that has not started its work by then is dropped.
  let projectAsked = false;
  let warmUp: Promise<boolean> | null = null;

  async function openProject(config: ProjectConfig, userFiles: SourceInput[] = [], stdlibFiles: SourceInput[] = []) {
    projectAsked = true;
    if (!copy.module) return false;
    return copy.openProject(config, userFiles, stdlibFiles, () => {
      const list = new (M().SourceList)();
      try {
        for (const entry of copy.compileList) copy.addSource(list, entry.fileName, entry.content);
        for (const file of userFiles) copy.addSource(list, file.relativePath, file.content);
        const result = service().compileSources(list);
        copy.projectCompiled = true;
        return result;
      } finally {
        list.delete();
      }
    });
  }

  const table = new Map<string, Row>(
    Object.entries({
      init: row('none', false, async () => {
        try {
          await copy.load('libvoxc 模块加载失败');
          return true;
        } catch {
          return false;
        }
      }),
      // The compiled wasm module, posted to the page for its main-thread copy (null where none was compiled here).
      compiledModule: row('loaded', null, () => copy.wasm),
      // Once per worker; later requests answer the first one's outcome.
      warmUp: row('loaded', false, () => (warmUp ??= warmUpModule(M(), env, () => !projectAsked))),
      openProject: row('none', false, openProject),
      closeProject: row('none', undefined, () => copy.close()),
      didChangeSource: row('open', undefined, (path: string, text: string) => copy.changeSource(path, text)),
      didCreateSource: row('open', undefined, (path: string, text: string = '') => copy.createSource(path, text)),
      didDeleteSource: row('open', undefined, (path: string) => copy.deletePath(path)),
      didRenameSource: row('open', undefined, (from: string, to: string) => copy.movePath(from, to)),
      didChangeSourceIncremental: row(
        'open',
        undefined,
        (path: string, startLine: number, startCol: number, endLine: number, endCol: number, newText: string) =>
          copy.changeSourceEdits(path, [{ startLine, startCol, endLine, endCol, newText }]),
      ),
      // The stretches that waited for one pause in typing, in order: one message for a burst of keys.
      didChangeSourceEdits: row('open', undefined, (path: string, edits: EditRecord[]) =>
        copy.changeSourceEdits(path, edits),
      ),
      complete: row(
        'known',
        [],
        (path: string, line: number, column: number, partial: string = '', trigger: string = '') =>
          atCursor(path, line, column, (params) => {
            params.partial = partial;
            params.triggerChar = trigger;
            return completionRecords(service().complete(params));
          }),
      ),
      hover: row('known', null, (path: string, line: number, column: number) =>
        atCursor(path, line, column, (params) => hoverRecord(M(), service().hover(params))),
      ),
      lintFile: row(
        'compiled',
        [],
        (path: string) => {
          console.log(`${TAG} lintFile 调用:`, toFileUri(path));
          return copy.withUri(path, (uri) => diagnosticRecords(service().lintFile(uri), true));
        },
        unmetWarning('handleLintFile'),
      ),
      lintAll: row('compiled', [], () => diagnosticRecords(service().lintAll(), true), unmetWarning('handleLintAll')),
      highlight: row('known', [], (path: string) =>
        copy.withUri(path, (uri) => highlightRecords(service().highlight(uri))),
      ),
      format: row('known', [], (path: string) => copy.withUri(path, (uri) => formattingRecords(service().format(uri)))),
      formatText: row(
        'loaded',
        (text: string) => text,
        (text: string) => M().IDEService.formatText(text),
      ),
      newLine: row('loaded', '', (text: string, line: number, column: number) => {
        const position = new (M().Position)();
        try {
          position.line = line;
          position.column = column;
          return M().IDEService.newLine(text, position);
        } finally {
          position.delete();
        }
      }),
      indentAdvance: row('loaded', 0, (text: string, count: number) => M().IDEService.indentAdvance(text, count)),
      sourceElements: row('known', [], (path: string) =>
        copy.withUri(path, (uri) => sourceElementRecords(service().sourceElements(uri))),
      ),
      signatureHelp: row('known', null, (path: string, line: number, column: number, trigger: string = '') =>
        copy.withUri(path, (uri) => {
          const params = signatureHelpParams(M(), uri, line, column);
          try {
            params.triggerChar = trigger;
            return signatureRecord(service().signatureHelp(params));
          } finally {
            params.delete();
          }
        }),
      ),
      findDefinition: row('known', null, (path: string, line: number, column: number) =>
        atCursor(path, line, column, (params) => definitionRecord(service().findDefinition(params))),
      ),
      findReferences: row('known', null, (path: string, line: number, column: number) =>
        atCursor(path, line, column, (params) => referencesRecord(service().findReferences(params))),
      ),
      rename: row('known', null, (path: string, line: number, column: number, newName: string) =>
        atCursor(path, line, column, (params) => renameRecord(service().rename(params, newName))),
      ),
      smartEnter: row('known', null, (path: string, line: number, column: number) =>
        atCursor(path, line, column, (params) => smartEnterRecord(M(), service().smartEnter(params))),
      ),
      generateEvent: row('known', null, (path: string, line: number, column: number) =>
        atCursor(path, line, column, (params) => codeActionRecords(service().generateEvent(params))),
      ),
      workspaceElements: row('compiled', null, (keyword: string) =>
        workspaceElementsRecord(service().workspaceElements(keyword)),
      ),
      prepareRename: row('known', null, (path: string, line: number, column: number) =>
        atCursor(path, line, column, (params) => renameSymbolRecord(service().prepareRename(params))),
      ),
      cancel: row('none', undefined, () => copy.service?.cancel()),
      isReady: row('none', false, () => copy.isServiceReady()),
      isProjectCompiled: row('none', false, () => copy.projectCompiled),
      isWasmLoaded: row('none', false, () => copy.module !== null),
    }),
  );

  // Runs one method: its empty answer when its condition fails or the module throws.
  async function call(method: string, args: unknown[]): Promise<unknown> {
    const r = table.get(method)!;
    const empty = () => (typeof r.empty === 'function' ? r.empty(...args) : r.empty);
    if (!holds(r.when, args[0])) {
      r.unmet?.();
      return empty();
    }
    try {
      return await (r.run as (...a: unknown[]) => unknown)(...args);
    } catch {
      return empty();
    }
  }

  async function handleMessage(message: WorkerRequest): Promise<WorkerResponse> {
    const { id, method } = message;
    const args = Array.isArray(message.args) ? message.args : [];
    if (typeof method !== 'string' || !table.has(method)) return { id, error: '未知方法: ' + method };
    try {
      return { id, result: await call(method, args) };
    } catch (e) {
      return { id, error: e instanceof Error ? e.message : String(e) };
    }
  }

  return { handleMessage, call, methods: () => [...table.keys()], copy };
}

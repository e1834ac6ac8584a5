// One copy of the compiler module and the project it holds: the part that the worker's copy and the main-thread
// copy share. Both load the module the same way, build the same options from `vexorin.json`, write the project's
// standard library into the module's file system, make a context and an IDE service, and hand sources over under
// the same addresses; they differ in what they log, in how they compile (at once, or in batches between which
// the page may paint) and in the requests they answer.
//
// Handles: the copy owns its service and context and deletes them when the project closes; every other module
// object it makes (options, sources, URIs, lists) is deleted before the call that made it returns.
import type * as Voxc from '../../libvoxc/bind/libvoxc';
import { importScriptModule } from '../base/scriptModule';
import type { ProjectConfig } from './projectConfig';
import { packedEdits, toFileUri, type EditRecord, type SourceInput } from './compilerRecords';

export type LibvoxcModule = Voxc.LibvoxcModule;

// Where a copy finds the module's loader and the page's assets.
export interface ModuleEnv {
  // The loader's module namespace (its default export is the factory).
  importLoader(): Promise<unknown>;
  // Further factory options besides `locateFile` (tests hand in the wasm bytes and quiet streams).
  factoryArgs?: Partial<Voxc.LibvoxcModuleArg>;
  // The compiled wasm module, when the environment fetches and compiles it itself; the loader's own fetch is
  // used otherwise.
  compileModule?(): Promise<WebAssembly.Module>;
  // The text of a page asset, or the status it failed with.
  fetchAsset(path: string): Promise<{ ok: true; text: string } | { ok: false; status: number | string }>;
  // Whether the module's trace lines reach the console, told as each project is set up.
  showTrace?(on: boolean): void;
}

export const MODULE_FOLDER = '/libvoxc/';
const LOADER_PATH = MODULE_FOLDER + 'libvoxc.js';
export const WASM_PATH = MODULE_FOLDER + 'libvoxc.wasm';

// The module also travels gzip-compressed beside itself, at a third of its size: the window's scheme relays an
// answer in small pieces, one turn of the host's loop each, so fewer bytes arrive sooner. It is decompressed and
// compiled as it streams in. A page without the compressed copy (the development server) fetches the module.
export const COMPRESSED_SUFFIX = '.gz';

// The module compiled as the bytes of its compressed copy stream in.
export function compileCompressedStream(gzip: ReadableStream<BufferSource>): Promise<WebAssembly.Module> {
  const wasm = gzip.pipeThrough(new DecompressionStream('gzip'));
  return WebAssembly.compileStreaming(new Response(wasm, { headers: { 'content-type': 'application/wasm' } }));
}

async function compileCompressed(path: string): Promise<WebAssembly.Module | null> {
  if (typeof DecompressionStream === 'undefined') return null;
  const response = await fetch(path + COMPRESSED_SUFFIX).catch(() => null);
  // A page server answers a path it does not hold with the page document, so the type tells.
  if (!response?.ok || !response.body || !/^application\/gzip\b/i.test(response.headers.get('content-type') ?? ''))
    return null;
  return compileCompressedStream(response.body);
}

// The module compiled as its bytes arrive, from its compressed copy when the page has one; otherwise from one
// fetch of the module itself, streaming when the answer says it is WebAssembly, or from the same fetch's bytes
// once they are all in.
export async function compileWasm(path: string): Promise<WebAssembly.Module> {
  const compressed = await compileCompressed(path);
  if (compressed) return compressed;
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  if (/^application\/wasm\b/i.test(response.headers.get('content-type') ?? ''))
    return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
}

// The module's standard stream lines reach the console as one message per turn of the page: a single lint
// writes dozens of trace lines, and each console call of a worker is an exchange with the page.
export function linesPerTurn(write: (text: string) => void): (line: string) => void {
  let lines: string[] = [];
  return (line) => {
    if (lines.length === 0)
      queueMicrotask(() => {
        const text = lines.join('\n');
        lines = [];
        write(text);
      });
    lines.push(line);
  };
}

// How long the module's trace must be quiet before its lines are written, and how late they may be at most.
export const TRACE_QUIET_MS = 500;
export const TRACE_LATEST_MS = 5000;

// The module's trace lines reach the console as one message once the module has been quiet for a moment, or a
// few seconds after the first of them at the latest: a lint of a large file writes a couple of hundred, and a
// console with a debugger attached makes each message costly, which would otherwise fall between two keys.
// `flush` writes what waits at once.
export function linesWhenQuiet(write: (text: string) => void, quietMs = TRACE_QUIET_MS, latestMs = TRACE_LATEST_MS) {
  let lines: string[] = [];
  let first = 0;
  let last = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const flush = () => {
    if (timer) clearTimeout(timer);
    timer = null;
    if (lines.length === 0) return;
    const text = lines.join('\n');
    lines = [];
    write(text);
  };
  const check = () => {
    timer = null;
    const wait = Math.min(last + quietMs, first + latestMs) - Date.now();
    if (wait > 0) timer = setTimeout(check, wait);
    else flush();
  };
  const add = (line: string) => {
    last = Date.now();
    if (lines.length === 0) first = last;
    lines.push(line);
    timer ??= setTimeout(check, quietMs);
  };
  return Object.assign(add, { flush });
}

// The trace lines are written while the open project's debug setting is on (and before any project is open); the
// module's error lines always are, each turn's as one message, after the trace lines before them.
let traceShown = true;
const traceLines = linesWhenQuiet((text) => console.log(text));
const errorLines = linesPerTurn((text) => console.warn(text));

// The page's way: the loader is fetched as text and imported from an object URL, so it runs the same in a worker
// and on the main thread; `locateFile` then points it at the wasm file beside its real address.
export const pageModuleEnv: ModuleEnv = {
  factoryArgs: {
    print: (line) => traceShown && traceLines(line),
    printErr: (line) => {
      traceLines.flush();
      errorLines(line);
    },
  },
  showTrace: (on) => (traceShown = on),
  importLoader: () => importScriptModule(LOADER_PATH),
  compileModule: () => compileWasm(WASM_PATH),
  async fetchAsset(path) {
    try {
      const response = await fetch(path);
      if (!response.ok) return { ok: false, status: response.status };
      // The asset server answers a path it does not hold with the page document (the window's scheme names
      // no content type to the page, so the text tells).
      const text = await response.text();
      if (/^\s*<!doctype html/i.test(text)) return { ok: false, status: 404 };
      return { ok: true, text };
    } catch (e) {
      return { ok: false, status: String(e) };
    }
  },
};

// `env` for a copy that instantiates a module compiled elsewhere — the worker's, posted to the page — when `given`
// answers one; otherwise it compiles the module as `env` does. The page thus compiles the module once: a second
// compile at a project's open would cost its main thread.
export function withGivenModule(env: ModuleEnv, given: () => Promise<WebAssembly.Module | null>): ModuleEnv {
  const compile = env.compileModule;
  if (!compile) return env;
  return {
    ...env,
    async compileModule() {
      const wasm = await given().catch(() => null);
      return wasm instanceof WebAssembly.Module ? wasm : compile();
    },
  };
}

// Loads the module; throws `missingNames` when the loaded module binds none of the compiler's names. `keep` is
// handed the compiled wasm module, when the environment compiled it.
// The loader, the smaller of the two, is asked for first and the module's compilation right after it, so the
// loader's bytes come in ahead and its parse overlaps the module's transfer and compile.
export async function instantiateModule(
  env: ModuleEnv,
  missingNames: string,
  keep?: (wasm: WebAssembly.Module) => void,
): Promise<LibvoxcModule> {
  const loading = env.importLoader();
  const compiled = env.compileModule?.();
  // Seen by the race below; a failed compile must not count as unhandled while the loader is still on its way.
  compiled?.catch(() => {});
  const loaded = (await loading) as { default?: unknown };
  const factory = (loaded.default ?? loaded) as (arg: Voxc.LibvoxcModuleArg) => Promise<unknown>;
  const args: Voxc.LibvoxcModuleArg = { locateFile: (name) => MODULE_FOLDER + name, ...env.factoryArgs };
  // The factory's promise never settles when an `instantiateWasm` fails, so its failure is raced beside it.
  let failed: Promise<never> = new Promise(() => {});
  if (compiled) {
    failed = new Promise<never>((_, reject) => {
      args.instantiateWasm = (imports, receive) => {
        compiled
          .then((module) => {
            keep?.(module);
            return WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
          })
          .catch(reject);
        return {};
      };
    });
  }
  const raw = (await Promise.race([factory(args), failed])) as
    (LibvoxcModule & { voxc?: Partial<LibvoxcModule> }) | null;
  // A build may group the bound names under `voxc`; the runtime's file system stays on the module itself.
  const names = raw?.voxc ? ({ FS: raw.FS, HEAP8: raw.HEAP8, ...raw.voxc } as LibvoxcModule) : raw;
  if (!names || typeof names.IDEService !== 'function') throw new Error(missingNames);
  return names;
}

export function platformToTarget(M: LibvoxcModule, platform: string): Voxc.TargetPlatform {
  switch (platform) {
    case 'windows':
      return M.TargetPlatform.WINDOWS;
    case 'android':
      return M.TargetPlatform.ANDROID;
    default:
      return M.TargetPlatform.HTML;
  }
}

// The options of a project's compilation; the caller deletes them.
export function buildOptions(M: LibvoxcModule, config: ProjectConfig): Voxc.Options {
  const options = new M.Options();
  options.packageName = config.packageName || '岚枢.项目';
  options.platform = platformToTarget(M, config.platform);
  options.ideMode = true;
  options.debug = config.debug !== false;
  options.sourceVersion = M.SourceVersion.VERSION_4_7;
  options.logLevel = M.LogLevel.WARNING;
  return options;
}

// The folder of the page's own standard library for a platform, used when a project brings none.
export function platformStdlibDir(platform: string): string {
  switch (platform) {
    case 'windows':
      return 'windows';
    case 'android':
      return 'android/源代码';
    default:
      return 'web';
  }
}

// The page ships the web library only (the repository's standard library); the Windows and Android libraries
// are not part of this build, so those folders list nothing.
const FALLBACK_FILES: Record<string, readonly string[]> = {
  web: [
    '对象.vx',
    '异步调度器.vx',
    '数值.vx',
    '文本.vx',
    '系统.vx',
    '组件.vx',
    '网页.vx',
    '逻辑型与字符.vx',
    '集合.vx',
  ],
  windows: [],
  'android/源代码': [],
};

export function stdlibFallbackFiles(folder: string): readonly string[] {
  return FALLBACK_FILES[folder] ?? FALLBACK_FILES.web;
}

export const STDLIB_FS_DIR = '/stdlib';

// A standard-library source to compile ahead of the project's own files, under the address made from `fileName`.
export interface StdlibEntry {
  fileName: string;
  content: string;
}

// What the copies report while they set a project up; each copy logs its own texts.
export interface CopyLog {
  fsMissing?(): void;
  stdlibWriteFailed?(path: string, error: unknown): void;
  stdlibFetchFailed?(name: string, status: number | string): void;
  // `folder` is null for the project's own library, else the fallback folder.
  stdlibWritten?(written: number, total: number, folder: string | null): void;
  contextCreated?(): void;
  contextFallback?(error: unknown): void;
  serviceCreated?(config: ProjectConfig): void;
}

const lastSegment = (path: string) => path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);

// Writes the standard library into the module's file system under STDLIB_FS_DIR (sub-folders flattened, a later
// file of a name replacing an earlier one) and answers the sources to compile, each under its own address. A
// project without library files gets the page's library for its platform. `stillCurrent` tells whether the
// set-up that asked is still wanted after the asset fetches; a superseded one writes nothing.
export async function writeStdlibToFs(
  M: LibvoxcModule,
  options: Voxc.Options,
  platform: string,
  files: readonly SourceInput[],
  env: ModuleEnv,
  log: CopyLog,
  stillCurrent: () => boolean,
): Promise<StdlibEntry[]> {
  if (!M.FS) {
    log.fsMissing?.();
    return [];
  }
  try {
    M.FS.stat(STDLIB_FS_DIR);
  } catch {
    M.FS.mkdir(STDLIB_FS_DIR);
  }
  const entries: StdlibEntry[] = [];
  let written = 0;
  const write = (path: string, content: string, fileName: string) => {
    const name = lastSegment(path);
    try {
      M.FS.writeFile(`${STDLIB_FS_DIR}/${name}`, content);
    } catch (e) {
      log.stdlibWriteFailed?.(path, e);
      return;
    }
    written++;
    if (name.endsWith('.vx')) entries.push({ fileName, content });
  };
  let folder: string | null = null;
  let total = files.length;
  if (files.length > 0) {
    for (const file of files) write(file.relativePath, file.content, file.relativePath);
  } else {
    folder = platformStdlibDir(platform);
    const names = stdlibFallbackFiles(folder);
    total = names.length;
    const fetched = await Promise.all(names.map((name) => env.fetchAsset(`${STDLIB_FS_DIR}/${folder}/${name}`)));
    if (!stillCurrent()) return [];
    names.forEach((name, i) => {
      const answer = fetched[i];
      if (answer.ok) write(name, answer.text, lastSegment(name));
      else log.stdlibFetchFailed?.(name, answer.status);
    });
  }
  options.addSearchPrefix('stdlib', STDLIB_FS_DIR);
  log.stdlibWritten?.(written, total, folder);
  return entries;
}

export class CompilerCopy {
  module: LibvoxcModule | null = null;
  // The compiled wasm module behind `module`, when the environment compiled it: the worker hands it to the
  // main-thread copy, so that a page compiles the module once.
  wasm: WebAssembly.Module | null = null;
  service: Voxc.IDEService | null = null;
  private context: Voxc.Context | null = null;
  serviceOpen = false;
  projectCompiled = false;
  // The address texts of the sources the service holds.
  readonly known = new Set<string>();
  compileList: StdlibEntry[] = [];
  // Grows with every set-up and close, so that a set-up that waited can tell it was superseded.
  private serial = 0;
  private loading: Promise<void> | null = null;

  constructor(
    private readonly env: ModuleEnv,
    private readonly log: CopyLog,
  ) {}

  // Loads the module once: a load already on its way is shared (the worker starts one before the page asks),
  // and a failed one may be tried again.
  load(missingNames: string): Promise<void> {
    this.loading ??= instantiateModule(this.env, missingNames, (wasm) => (this.wasm = wasm)).then(
      (module) => {
        this.module = module;
      },
      (e: unknown) => {
        this.loading = null;
        throw e;
      },
    );
    return this.loading;
  }

  isServiceReady(): boolean {
    return this.serviceOpen && this.service !== null;
  }

  close(): void {
    this.serial++;
    this.service?.delete();
    this.context?.delete();
    this.service = null;
    this.context = null;
    this.serviceOpen = false;
    this.projectCompiled = false;
    this.known.clear();
    this.compileList = [];
  }

  // The set-up both copies share: closes what is open, makes the options, the standard library, the context and
  // the service, then lets `compile` hand over the user files (a project without any counts as compiled at
  // once). `compile` gets the set-up's serial for `isCurrent`. A failure (told to `failed`) drops what the
  // set-up made; a failure or a set-up superseded while it waited answers false.
  async openProject(
    config: ProjectConfig,
    userFiles: readonly SourceInput[],
    stdlibFiles: readonly SourceInput[],
    compile: (serial: number) => boolean | Promise<boolean>,
    failed?: (error: unknown) => void,
  ): Promise<boolean> {
    if (this.service) this.close();
    const serial = ++this.serial;
    this.env.showTrace?.(config.debug !== false);
    try {
      if (!(await this.openService(serial, config, stdlibFiles))) return false;
      if (userFiles.length === 0) {
        this.projectCompiled = true;
        return true;
      }
      return await compile(serial);
    } catch (e) {
      failed?.(e);
      if (this.isCurrent(serial)) this.close();
      return false;
    }
  }

  isCurrent(serial: number): boolean {
    return serial === this.serial;
  }

  // Options, standard library, context and service for the set-up `serial`; answers false when a later set-up or
  // close superseded it while the library was fetched. Throws what the module throws.
  private async openService(
    serial: number,
    config: ProjectConfig,
    stdlibFiles: readonly SourceInput[],
  ): Promise<boolean> {
    const M = this.module!;
    const options = buildOptions(M, config);
    try {
      const stillCurrent = () => this.isCurrent(serial);
      const entries = await writeStdlibToFs(M, options, config.platform, stdlibFiles, this.env, this.log, stillCurrent);
      if (!stillCurrent()) return false;
      this.compileList = entries;
      this.context = this.createContext(M, options);
      this.service = new M.IDEService(this.context);
      this.serviceOpen = true;
      this.log.serviceCreated?.(config);
      return true;
    } finally {
      options.delete();
    }
  }

  private createContext(M: LibvoxcModule, options: Voxc.Options): Voxc.Context {
    try {
      const context = new M.Context(options);
      this.log.contextCreated?.();
      return context;
    } catch (e) {
      // A module of the older interface makes its context without options and takes them afterwards.
      this.log.contextFallback?.(e);
      const context = new (M.Context as unknown as new () => Voxc.Context & { setOptions?(o: Voxc.Options): void })();
      context.setOptions?.(options);
      return context;
    }
  }

  // Adds the source `path` with `content` to `list` and to the known sources.
  addSource(list: Voxc.SourceList, path: string, content: string): void {
    const address = toFileUri(path);
    const source = this.module!.defineSource(address, content);
    list.add(source);
    source.delete();
    this.known.add(address);
  }

  // Calls `use` with the address object of `path`, deleted afterwards.
  withUri<T>(path: string, use: (uri: Voxc.Uri) => T): T {
    const uri = this.module!.Uri.fromString(toFileUri(path));
    try {
      return use(uri);
    } finally {
      uri.delete();
    }
  }

  isKnown(path: string): boolean {
    return this.known.has(toFileUri(path));
  }

  // The whole new text of `path`; a source the service does not hold yet is created with it.
  changeSource(path: string, text: string): void {
    this.withUri(path, (uri) => {
      if (this.isKnown(path)) {
        this.service!.didChangeSource(uri, text);
      } else {
        this.service!.didCreateSource(uri, text);
        this.known.add(toFileUri(path));
      }
    });
  }

  // Replaced stretches (0-based, columns in code points) of a source the service holds, each in the text the one
  // before it left, applied in order under one address; the known sources stay. One module call for all of them,
  // their numbers in one list and their texts in one string, so a burst costs no handle per stretch.
  changeSourceEdits(path: string, edits: readonly EditRecord[]): void {
    if (edits.length === 0) return;
    const { ranges, texts } = packedEdits(edits);
    this.withUri(path, (uri) => this.service!.didChangeSourceEdits(uri, ranges, texts));
  }

  createSource(path: string, text: string): void {
    this.withUri(path, (uri) => this.service!.didCreateSource(uri, text));
    this.known.add(toFileUri(path));
  }

  deleteSource(path: string): void {
    this.withUri(path, (uri) => this.service!.didDeleteSource(uri));
    this.known.delete(toFileUri(path));
  }

  renameSource(oldPath: string, newPath: string): void {
    this.withUri(oldPath, (from) => this.withUri(newPath, (to) => this.service!.didRenameSource(from, to)));
    this.known.delete(toFileUri(oldPath));
    this.known.add(toFileUri(newPath));
  }

  // The known sources at or below `path`, a file or a folder.
  private knownAtOrBelow(path: string): string[] {
    const uri = toFileUri(path);
    return [...this.known].filter((k) => k === uri || k.startsWith(`${uri}/`)).map((k) => path + k.slice(uri.length));
  }

  // A file or folder deleted: every source at or below it goes with it.
  deletePath(path: string): void {
    for (const source of this.knownAtOrBelow(path)) this.deleteSource(source);
  }

  // A file or folder moved: every source at or below it moves along.
  movePath(from: string, to: string): void {
    for (const source of this.knownAtOrBelow(from)) this.renameSource(source, to + source.slice(from.length));
  }
}

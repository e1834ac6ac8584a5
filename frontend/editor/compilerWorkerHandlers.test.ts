// @vitest-environment node
// The worker's requests against the real compiler module and a project with the repository's standard library.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import type { LibvoxcModule } from './compilerCopy';
import { buildOptions, stdlibFallbackFiles } from './compilerCopy';
import { DEFAULT_PROJECT_CONFIG, type ProjectConfig } from './projectConfig';
import { handleCensus } from '../base/testing/handleCensus';
import { nodeModuleEnv, stdlibDir, stdlibInputs } from './testing/nodeModule';
import { createCompilerWorkerHandlers } from './compilerWorkerHandlers';
import type { DiagnosticRecord, SourceInput } from './compilerRecords';
import { WARM_UP_PATH, WARM_UP_PROGRAM } from './compilerWarmUp';

const config: ProjectConfig = { ...DEFAULT_PROJECT_CONFIG };
const stdlib = stdlibInputs();

const GOOD = `包名 演示
类 计数器
	变量 计数 : 整数 = 0
	方法 增加(步长 : 整数) : 整数
		计数 = 计数 + 步长
		返回 计数
	结束 方法
结束 类
`;
// One type error on line 4 (0-based 3), at the initial value.
const BROKEN = `包名 演示
类 主程序
	方法 试()
		变量 乙 : 整数 = "一"
	结束 方法
结束 类
`;
const files = (entries: Record<string, string>): SourceInput[] =>
  Object.entries(entries).map(([relativePath, content]) => ({ relativePath, content }));

async function started(env = nodeModuleEnv()) {
  const worker = createCompilerWorkerHandlers(env);
  const ask = (method: string, ...args: unknown[]) => worker.call(method, args);
  expect(await ask('init')).toBe(true);
  return { worker, ask };
}

beforeAll(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

describe('compiler worker', () => {
  test('a project compiles; lintAll answers plain records with project-relative paths and level names', async () => {
    const { ask } = await started();
    expect(await ask('openProject', config, files({ 'src/计数器.vx': GOOD }), stdlib)).toBe(true);
    expect(await ask('lintAll')).toEqual([]);
    await ask('openProject', config, files({ 'src/计数器.vx': GOOD, 'src/主程序.vx': BROKEN }), stdlib);
    const all = (await ask('lintAll')) as DiagnosticRecord[];
    expect(all).toEqual([
      {
        uri: 'src/主程序.vx',
        startLine: 3,
        startCol: 14,
        endLine: 3,
        endCol: 17,
        message: '变量"乙"初始值和声明类型不匹配',
        level: 'error',
        key: 'attr.var.initializer.type.not-match',
      },
    ]);
    expect(await ask('lintFile', 'src/主程序.vx')).toEqual(all);
    expect(await ask('isProjectCompiled')).toBe(true);
  });

  test('answers of a compiled file are plain records; an unknown path gets every empty answer', async () => {
    const { ask } = await started();
    await ask('openProject', config, files({ 'src/计数器.vx': GOOD }), stdlib);
    const answers = {
      outline: await ask('sourceElements', 'src/计数器.vx'),
      hover: await ask('hover', 'src/计数器.vx', 4, 3),
      complete: await ask('complete', 'src/计数器.vx', 4, 3, '计', ''),
      definition: await ask('findDefinition', 'src/计数器.vx', 4, 3),
      references: await ask('findReferences', 'src/计数器.vx', 2, 4),
      rename: await ask('rename', 'src/计数器.vx', 2, 4, '总数'),
      highlight: await ask('highlight', 'src/计数器.vx'),
      format: await ask('format', 'src/计数器.vx'),
    };
    // Nothing of the module leaves the worker: every answer survives a structured clone unchanged.
    expect(structuredClone(answers)).toEqual(answers);
    expect(answers.outline).toMatchObject([{ element: { name: '计数器', kind: 1 }, children: [{}, {}] }]);
    expect(answers.hover).toMatchObject({ kind: 'markdown' });
    expect(answers.complete).toContainEqual(expect.objectContaining({ label: '计数' }));
    expect(answers.definition).toMatchObject({ location: { uri: '/src/计数器.vx', startLine: 2 } });
    expect(Object.keys(answers.rename as object)).toEqual(['/src/计数器.vx']);

    const unknown: Array<[string, unknown[], unknown]> = [
      ['hover', [1, 1], null],
      ['complete', [1, 1, '', ''], []],
      ['highlight', [], []],
      ['format', [], []],
      ['sourceElements', [], []],
      ['signatureHelp', [1, 1, '('], null],
      ['findDefinition', [1, 1], null],
      ['findReferences', [1, 1], null],
      ['rename', [1, 1, '新'], null],
      ['smartEnter', [1, 1], null],
      ['generateEvent', [1, 1], null],
      ['prepareRename', [1, 1], null],
    ];
    for (const [method, args, empty] of unknown)
      expect(await ask(method, 'src/没有.vx', ...args), method).toEqual(empty);
    // Nothing to offer at a known place answers null too.
    expect(await ask('smartEnter', 'src/计数器.vx', 0, 0)).toBeNull();
  });

  test('before a project is open every request answers empty; lint says which condition is missing', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const worker = createCompilerWorkerHandlers(nodeModuleEnv());
    const ask = (method: string, ...args: unknown[]) => worker.call(method, args);
    expect(await ask('openProject', config, [], [])).toBe(false);
    expect(await ask('formatText', '类 甲\n结束 类\n')).toBe('类 甲\n结束 类\n');
    expect(await ask('isWasmLoaded')).toBe(false);
    await ask('init');
    expect(await ask('lintFile', 'src/a.vx')).toEqual([]);
    expect(warn).toHaveBeenCalledWith('[VoxcWorker] handleLintFile 前置条件不满足:', {
      serviceOpen: false,
      wasmLoaded: true,
      projectCompiled: false,
    });
    expect(await ask('lintAll')).toEqual([]);
    expect(await ask('workspaceElements', '甲')).toBeNull();
    expect(await ask('isReady')).toBe(false);
    // A project without user files is compiled at once and holds no file.
    expect(await ask('openProject', config, [], stdlib)).toBe(true);
    expect(await ask('isProjectCompiled')).toBe(true);
    expect(await ask('sourceElements', 'src/a.vx')).toEqual([]);
    expect(await ask('formatText', '类 甲\n结束 类\n')).toBe('类 甲\n结束 类\n');
    expect(await ask('indentAdvance', '如果 真 则', 6)).toBe(4);
  });

  test('a change of a file the service does not hold creates it; the next one changes it', async () => {
    const { ask } = await started();
    await ask('openProject', config, files({ 'src/计数器.vx': GOOD }), stdlib);
    await ask('didChangeSource', 'src/新.vx', BROKEN);
    expect(await ask('lintFile', 'src/新.vx')).toMatchObject([{ uri: 'src/新.vx', level: 'error' }]);
    expect(await ask('sourceElements', 'src/新.vx')).toMatchObject([{ element: { name: '主程序' } }]);
    await ask('didChangeSource', 'src/新.vx', GOOD.replace('计数器', '另一个'));
    expect(await ask('lintFile', 'src/新.vx')).toEqual([]);
    await ask('didRenameSource', 'src/新.vx', 'src/改名.vx');
    expect(await ask('sourceElements', 'src/新.vx')).toEqual([]);
    expect(await ask('sourceElements', 'src/改名.vx')).toMatchObject([{ element: { name: '另一个' } }]);
    await ask('didDeleteSource', 'src/改名.vx');
    expect(await ask('sourceElements', 'src/改名.vx')).toEqual([]);
    await ask('closeProject');
    expect(await ask('isReady')).toBe(false);
    expect(await ask('lintAll')).toEqual([]);
  });

  test('the stretches of one message apply in order, each in the text the one before it left', async () => {
    const { ask } = await started();
    await ask('openProject', config, files({ 'src/主程序.vx': BROKEN }), stdlib);
    expect(await ask('lintFile', 'src/主程序.vx')).toMatchObject([{ level: 'error' }]);
    // "一" with its quotes replaced by 1, then a 2 typed after the 1: the second stretch lies past the line's
    // end in the text before the first.
    const stretch = (startCol: number, endCol: number, newText: string) => ({
      startLine: 3,
      startCol,
      endLine: 3,
      endCol,
      newText,
    });
    await ask('didChangeSourceEdits', 'src/主程序.vx', [stretch(14, 17, '1'), stretch(15, 15, '2')]);
    expect(await ask('lintFile', 'src/主程序.vx')).toEqual([]);
    await ask('didChangeSourceEdits', 'src/主程序.vx', [stretch(14, 16, '"二"')]);
    expect(await ask('lintFile', 'src/主程序.vx')).toMatchObject([{ level: 'error' }]);
  });

  test('two library files of one name are both compiled under their own addresses', async () => {
    const { ask, worker } = await started();
    const library = [
      ...stdlib,
      { relativePath: '基本库/甲/同名.vx', content: BROKEN.replace('主程序', '甲类') },
      { relativePath: '基本库/乙/同名.vx', content: BROKEN.replace('主程序', '乙类') },
    ];
    await ask('openProject', config, files({ 'src/计数器.vx': GOOD }), library);
    const uris = ((await ask('lintAll')) as DiagnosticRecord[]).map((d) => d.uri);
    expect(uris).toEqual(['基本库/甲/同名.vx', '基本库/乙/同名.vx']);
    // The file system holds one of them: the later.
    const M = worker.copy.module!;
    expect(M.FS.readFile('/stdlib/同名.vx', { encoding: 'utf8' })).toContain('乙类');
  });

  test('a project without a library takes the page library of its platform', async () => {
    const assets: Record<string, string> = {};
    for (const name of readdirSync(stdlibDir))
      assets[`/stdlib/web/${name}`] = readFileSync(join(stdlibDir, name), 'utf8');
    const requested: string[] = [];
    const { ask } = await started(nodeModuleEnv(assets, requested));
    const linux = { ...config, platform: 'linux' };
    expect(await ask('openProject', linux, files({ 'src/计数器.vx': GOOD }), [])).toBe(true);
    expect(requested).toEqual(stdlibFallbackFiles('web').map((name) => `/stdlib/web/${name}`));
    expect(await ask('lintAll')).toEqual([]);
    // A file the assets do not hold is left out, and the compiler misses what it defines.
    delete assets['/stdlib/web/网页.vx'];
    await ask('openProject', linux, files({ 'src/计数器.vx': GOOD }), []);
    expect(await ask('lintAll')).toMatchObject([{ key: 'enter.basic-type.missed', uri: '' }]);
    // The list is the repository's library, file for file.
    expect([...stdlibFallbackFiles('web')].sort()).toEqual(
      readdirSync(stdlibDir)
        .filter((n) => n.endsWith('.vx'))
        .sort(),
    );
  });

  test('the warm-up compiles its own program once with the page library and leaves no module object behind', async () => {
    const assets: Record<string, string> = {};
    for (const name of readdirSync(stdlibDir))
      assets[`/stdlib/web/${name}`] = readFileSync(join(stdlibDir, name), 'utf8');
    const requested: string[] = [];
    const { worker, ask } = await started(nodeModuleEnv(assets, requested));
    const census = handleCensus(worker.copy.module!);
    expect(await ask('warmUp')).toBe(true);
    expect(await ask('warmUp')).toBe(true);
    expect(requested).toHaveLength(stdlibFallbackFiles('web').length);
    expect(census.count()).toBeGreaterThan(0);
    expect(census.alive()).toEqual({});
    expect(await ask('isReady')).toBe(false);
    // Its program compiles clean, so the warm-up runs every phase.
    await ask('openProject', config, files({ [WARM_UP_PATH]: WARM_UP_PROGRAM }), stdlib);
    expect(await ask('lintAll')).toEqual([]);
    // A project asked for before the warm-up began its work drops the warm-up.
    const later = await started(nodeModuleEnv(assets));
    const warming = later.ask('warmUp');
    await later.ask('openProject', config, files({ 'src/计数器.vx': GOOD }), stdlib);
    expect(await warming).toBe(false);
  });

  test('each project set-up tells whether its trace lines are shown: only a debug of false hides them', async () => {
    const shown: boolean[] = [];
    const { ask } = await started({ ...nodeModuleEnv(), showTrace: (on) => shown.push(on) });
    for (const debug of [false, true, 'false'])
      await ask('openProject', { ...config, debug }, files({ 'src/计数器.vx': GOOD }), stdlib);
    expect(shown).toEqual([false, true, true]);
  });

  test('the worker names a method it does not know', async () => {
    const worker = createCompilerWorkerHandlers(nodeModuleEnv());
    expect(await worker.handleMessage({ id: 7, method: 'x', args: [] })).toEqual({ id: 7, error: '未知方法: x' });
    expect(await worker.handleMessage({ id: 8, method: 'toString', args: [] })).toEqual({
      id: 8,
      error: '未知方法: toString',
    });
    expect(await worker.handleMessage({ id: 9, method: 'isWasmLoaded', args: [] })).toEqual({ id: 9, result: false });
  });
});

describe('options of a project', () => {
  let M: LibvoxcModule;
  beforeAll(async () => {
    const { worker } = await started();
    M = worker.copy.module!;
  });

  test.each([
    [{}, '岚枢.项目', 7, true],
    [{ packageName: 'a.b', platform: 'android', debug: false }, 'a.b', 1, false],
    [{ platform: 'windows', debug: 'false' }, '岚枢.项目', 4, true],
    [{ platform: 'linux', debug: null }, '岚枢.项目', 7, true],
  ])('%j → package %s, platform %i, debug %s', (members, packageName, platform, debug) => {
    const options = buildOptions(M, { ...DEFAULT_PROJECT_CONFIG, packageName: '', ...members } as ProjectConfig);
    expect({
      packageName: options.packageName,
      platform: options.platform.value,
      debug: options.debug,
      ideMode: options.ideMode,
      sourceVersion: options.sourceVersion.value,
      logLevel: options.logLevel.value,
    }).toEqual({ packageName, platform, debug, ideMode: true, sourceVersion: 47, logLevel: 2 });
    options.delete();
  });
});

describe('the module heap', () => {
  // One of every request the page or the worker's table makes, on a compiled two-file project.
  async function session() {
    const { worker } = await started();
    let id = 0;
    const ask = (method: string, ...args: unknown[]) => worker.handleMessage({ id: ++id, method, args });
    const open = () => ask('openProject', config, files({ 'src/计数器.vx': GOOD, 'src/主程序.vx': BROKEN }), stdlib);
    const mixed = [
      () => ask('didChangeSource', 'src/主程序.vx', BROKEN + `\n// ${id}\n`),
      () => ask('lintFile', 'src/主程序.vx'),
      () => ask('hover', 'src/计数器.vx', 4, 3),
      () => ask('complete', 'src/计数器.vx', 4, 3, '计', ''),
      () => ask('sourceElements', 'src/计数器.vx'),
      () => ask('findDefinition', 'src/计数器.vx', 4, 3),
      () => ask('format', 'src/主程序.vx'),
      () => ask('signatureHelp', 'src/计数器.vx', 4, 10, '('),
      () => ask('lintAll'),
      () => ask('rename', 'src/计数器.vx', 2, 4, '总数'),
      () => ask('highlight', 'src/计数器.vx'),
      () => ask('findReferences', 'src/计数器.vx', 2, 4),
      () => ask('prepareRename', 'src/计数器.vx', 2, 4),
      () => ask('smartEnter', 'src/计数器.vx', 4, 3),
      () => ask('generateEvent', 'src/计数器.vx', 4, 3),
      () => ask('workspaceElements', '计'),
      () => ask('didChangeSourceIncremental', 'src/计数器.vx', 2, 14, 2, 15, '0'),
      () =>
        ask('didChangeSourceEdits', 'src/计数器.vx', [
          { startLine: 2, startCol: 14, endLine: 2, endCol: 15, newText: '1' },
        ]),
      () => ask('newLine', '如果 真 则', 0, 6),
      () => ask('didCreateSource', 'src/新.vx', GOOD.replace('计数器', '新类')),
      () => ask('didRenameSource', 'src/新.vx', 'src/另.vx'),
      () => ask('didDeleteSource', 'src/另.vx'),
    ];
    return { worker, ask, open, mixed };
  }

  test('every module object a request makes is deleted when it answers; the service and context on close', async () => {
    const { worker, ask, open, mixed } = await session();
    const census = handleCensus(worker.copy.module!);
    await open();
    for (const request of mixed) await request();
    await open();
    await ask('closeProject');
    expect(census.count()).toBeGreaterThan(200);
    expect(census.alive()).toEqual({});
  });

  test('stays flat over a long session of mixed requests', async () => {
    const { worker, open, mixed } = await session();
    const M = worker.copy.module!;
    await open();
    // The allocator's bytes in use (mallinfo's uordblks).
    const heap = M as unknown as {
      _malloc(n: number): number;
      _free(p: number): void;
      _mallinfo(p: number): void;
      HEAP32: Int32Array;
    };
    const info = heap._malloc(64);
    const inUse = () => (heap._mallinfo(info), heap.HEAP32[(info >> 2) + 7]);
    let after100 = 0;
    let pages100 = 0;
    for (let i = 0; i < 1000; i++) {
      await mixed[i % mixed.length]();
      if (i === 99) {
        after100 = inUse();
        pages100 = M.HEAP8.length / 65536;
      }
    }
    const drift = inUse() - after100;
    heap._free(info);
    // The same number of memory pages, and what the allocator holds within a few hundred bytes.
    expect(M.HEAP8.length / 65536).toBe(pages100);
    expect(Math.abs(drift)).toBeLessThan(1000);
  }, 120000);
});

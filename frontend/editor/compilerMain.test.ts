// @vitest-environment node
// The main-thread copy against the real compiler module.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { moduleDir } from '../../libvoxc/bind/module.mjs';
import { DEFAULT_PROJECT_CONFIG } from './projectConfig';
import type { LibvoxcModuleArg } from '../../libvoxc/bind/libvoxc';
import { withGivenModule, type LibvoxcModule } from './compilerCopy';
import { createCompilerWorkerHandlers } from './compilerWorkerHandlers';
import { handleCensus } from '../base/testing/handleCensus';
import { nodeModuleEnv, stdlibInputs } from './testing/nodeModule';
import { createCompilerMain } from './compilerMain';
import type { EditRecord, SourceInput } from './compilerRecords';

const config = { ...DEFAULT_PROJECT_CONFIG };
const stdlib = stdlibInputs();
const classFile = (i: number): SourceInput => ({
  relativePath: `src/类${i}.vx`,
  content: `包名 演示\n类 类${i}\n\t变量 值 : 整数 = ${i}\n结束 类\n`,
});
const COUNTER =
  '包名 演示\n类 计数器\n\t变量 计数 : 整数 = 0\n\t方法 增加(步长 : 整数)\n\t\t计数 = 计数 + 步长\n\t结束 方法\n结束 类\n';
const BROKEN = '包名 演示\n类 主程序\n\t方法 试()\n\t\t变量 乙 : 整数 = "一"\n\t结束 方法\n结束 类\n';

beforeAll(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

async function loaded(yieldToPage?: () => Promise<void>) {
  const service = createCompilerMain(nodeModuleEnv(), yieldToPage);
  await service.loadCompilerModule();
  return service;
}

describe('main-thread compiler copy', () => {
  test.each([
    [45, 4],
    [40, 3],
    [21, 3],
    [20, 2],
    [1, 2],
  ])('%i user files: %i turns given to the page while compiling', async (count, turns) => {
    let given = 0;
    const service = await loaded(async () => void given++);
    const files = Array.from({ length: count }, (_, i) => classFile(i));
    expect(await service.openProject(config, files, stdlib)).toBe(true);
    expect(given).toBe(turns);
    expect(service.lintAll()).toEqual([]);
  });

  test('lint and completion answer plain records; a change of an unknown file creates it', async () => {
    const service = await loaded();
    await service.openProject(config, [{ relativePath: 'src/计数器.vx', content: COUNTER }], stdlib);
    expect(service.lintFile('src/新.vx')).toEqual([]);
    service.didChangeSource('src/新.vx', BROKEN);
    const found = service.lintFile('src/新.vx');
    expect(found).toMatchObject([
      { uri: 'src/新.vx', level: 'error', key: 'attr.var.initializer.type.not-match', startLine: 3, startCol: 14 },
    ]);
    expect(service.lintAll()).toEqual(found);
    service.didChangeSource('src/新.vx', BROKEN.replace('"一"', '1'));
    expect(service.lintFile('src/新.vx')).toEqual([]);
    expect(service.complete('src/计数器.vx', 4, 3, '计', '')).toContainEqual(
      expect.objectContaining({ label: '计数' }),
    );
  });

  test('stretches replaced one by one and in groups give the diagnostics of the whole text, and of a fresh compile', async () => {
    const path = 'src/程序.vx';
    const start = [
      '包名 演示',
      '类 程序',
      '\t变量 计数 : 整数 = 0',
      '\t方法 增加(步长 : 整数) : 整数',
      '\t\t计数 = 计数 + 步长',
      '\t\t变量 名 : 文本 = "一"',
      '\t\t返回 计数',
      '\t结束 方法',
      '结束 类',
      '',
    ].join('\n');
    const project = (text: string) => [{ relativePath: path, content: text }, classFile(1)];
    const [incremental, whole] = [await loaded(), await loaded()];
    await incremental.openProject(config, project(start), stdlib);
    await whole.openProject(config, project(start), stdlib);
    const pieces = [
      '\n',
      '\t',
      ' ',
      '计数',
      '"文本"',
      '"',
      '1',
      ' = ',
      '变量 乙 : 整数 = "二"',
      '结束 方法',
      '😀',
      '类1',
      '(',
    ];
    let seed = 68;
    const random = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x80000000;
    // A place between two code points, and its line and column in code points.
    const place = (text: string) => {
      let at = Math.floor(random() * (text.length + 1));
      if (at > 0 && at < text.length && /[\uDC00-\uDFFF]/.test(text[at])) at--;
      return at;
    };
    const position = (text: string, at: number) => {
      const before = text.slice(0, at);
      const lineStart = before.lastIndexOf('\n') + 1;
      return { line: before.split('\n').length - 1, col: [...before.slice(lineStart)].length };
    };
    let text = start;
    let found = 0;
    const waiting: EditRecord[] = [];
    for (let step = 1; step <= 120; step++) {
      const a = place(text);
      const b = random() < 0.5 ? a : Math.max(a, place(text.slice(0, Math.min(text.length, a + 12))));
      const newText = random() < 0.7 ? pieces[Math.floor(random() * pieces.length)] : '';
      const [from, to] = [position(text, a), position(text, b)];
      text = text.slice(0, a) + newText + text.slice(b);
      waiting.push({ startLine: from.line, startCol: from.col, endLine: to.line, endCol: to.col, newText });
      whole.didChangeSource(path, text);
      // The stretches go as the page sends them after a pause: those of several keys at once, in order.
      if (step % 3 === 0 || step % 5 === 0) incremental.didChangeSourceEdits(path, waiting.splice(0));
      if (step % 3 === 0) {
        const expected = whole.lintFile(path);
        if (expected.length > 0) found++;
        expect(incremental.lintFile(path), `step ${step}: ${JSON.stringify(text)}`).toEqual(expected);
      }
      if (step % 40 === 0) {
        const fresh = await loaded();
        await fresh.openProject(config, project(text), stdlib);
        expect(fresh.lintFile(path), `step ${step}: ${JSON.stringify(text)}`).toEqual(whole.lintFile(path));
        fresh.closeProject();
      }
    }
    // The edits broke and mended the program along the way, so the lists compared were not all empty.
    expect(found).toBeGreaterThan(10);
  }, 60000);

  test('every module object it makes is deleted: a request’s at once, the service and context on close', async () => {
    const env = nodeModuleEnv();
    let census!: ReturnType<typeof handleCensus>;
    // The census starts as soon as the module exists, before the copy makes anything.
    const service = createCompilerMain({
      ...env,
      importLoader: async () => {
        const loaded = (await env.importLoader()) as { default: (arg: LibvoxcModuleArg) => Promise<LibvoxcModule> };
        return {
          default: async (arg: LibvoxcModuleArg) => {
            const M = await loaded.default(arg);
            census = handleCensus(M);
            return M;
          },
        };
      },
    });
    await service.loadCompilerModule();
    const project = [classFile(1), { relativePath: 'src/主程序.vx', content: BROKEN }];
    await service.openProject(config, project, stdlib);
    service.lintAll();
    service.lintFile('src/主程序.vx');
    service.complete('src/类1.vx', 2, 3, '值', '');
    service.didChangeSource('src/新.vx', COUNTER);
    service.didChangeSource('src/新.vx', BROKEN);
    await service.openProject(config, project, stdlib);
    service.closeProject();
    expect(census.count()).toBeGreaterThan(50);
    expect(census.alive()).toEqual({});
  });

  test('a project without user files is compiled and holds nothing', async () => {
    const service = await loaded();
    expect(await service.openProject(config, [], stdlib)).toBe(true);
    expect(service.isServiceReady()).toBe(true);
    expect(service.complete('src/a.vx', 0, 0)).toEqual([]);
    expect(service.lintAll()).toEqual([]);
  });

  test('closing while the compile step waits ends it with false and leaves the copy closed', async () => {
    let service: Awaited<ReturnType<typeof loaded>>;
    let turns = 0;
    service = await loaded(async () => {
      if (++turns === 1) service.closeProject();
    });
    expect(await service.openProject(config, [classFile(1)], stdlib)).toBe(false);
    expect(service.isServiceReady()).toBe(false);
    expect(service.lintAll()).toEqual([]);
    // A second project after it opens normally.
    expect(await service.openProject(config, [classFile(2)], stdlib)).toBe(true);
  });

  test('the copy instantiates the module the worker compiled: the page compiles it once, and both copies lint', async () => {
    const wasm = readFileSync(join(moduleDir, 'libvoxc.wasm'));
    const compile = vi.fn(() => WebAssembly.compile(wasm));
    const env = { ...nodeModuleEnv(), compileModule: compile };
    const worker = createCompilerWorkerHandlers(env);
    expect(await worker.call('init', [])).toBe(true);
    // Its answer as it reaches the page: cloned, as a worker's message is.
    const fromWorker = async () =>
      structuredClone(await worker.handleMessage({ id: 1, method: 'compiledModule', args: [] }));
    const service = createCompilerMain(
      withGivenModule(env, async () => ((await fromWorker()) as { result: WebAssembly.Module | null }).result),
    );
    await service.loadCompilerModule();
    expect(compile).toHaveBeenCalledTimes(1);
    const project = [classFile(1), { relativePath: 'src/主程序.vx', content: BROKEN }];
    expect(await worker.call('openProject', [config, project, stdlib])).toBe(true);
    expect(await service.openProject(config, project, stdlib)).toBe(true);
    const expected = [expect.objectContaining({ uri: 'src/主程序.vx', key: 'attr.var.initializer.type.not-match' })];
    expect(service.lintAll()).toEqual(expected);
    expect(await worker.call('lintAll', [])).toEqual(expected);

    // A worker with no module to give (or none at all) leaves the copy to compile its own.
    for (const given of [async () => null, () => Promise.reject(new Error('工作线程已停止'))]) {
      const own = createCompilerMain(withGivenModule(env, given));
      await own.loadCompilerModule();
      await own.openProject(config, project, stdlib);
      expect(own.lintAll()).toEqual(expected);
    }
    expect(compile).toHaveBeenCalledTimes(3);
  });

  test('the module is loaded once; a failed load is not tried again', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    let attempts = 0;
    const failing = createCompilerMain({
      importLoader: async () => {
        attempts++;
        throw new Error('无法导入');
      },
      fetchAsset: async () => ({ ok: false, status: 404 }),
    });
    await Promise.all([failing.loadCompilerModule(), failing.loadCompilerModule()]);
    await failing.loadCompilerModule();
    expect(attempts).toBe(1);
    expect(error).toHaveBeenCalledWith('[VexorinService] WASM 加载失败:', new Error('无法导入'));
    expect(await failing.openProject(config, [classFile(1)], stdlib)).toBe(false);
    expect(error).toHaveBeenCalledWith('[VexorinService] openProject 失败：WASM 未加载');
    expect(failing.lintAll()).toEqual([]);
    error.mockRestore();
  });

  test('the loader imported ahead is the one the load uses; one that failed ahead is imported again', async () => {
    const env = nodeModuleEnv();
    const outcomes = [Promise.reject(new Error('断开')), env.importLoader()];
    let imports = 0;
    const service = createCompilerMain({ ...env, importLoader: () => outcomes[imports++] });
    service.preloadLoader();
    await new Promise((turn) => setTimeout(turn, 0)); // the failure is seen
    service.preloadLoader();
    await service.loadCompilerModule();
    service.preloadLoader();
    expect(imports).toBe(2);
    await service.openProject(config, [classFile(1)], stdlib);
    expect(service.lintAll()).toEqual([]);
  });
});

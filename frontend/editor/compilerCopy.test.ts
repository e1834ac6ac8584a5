import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { moduleDir } from '../../libvoxc/bind/module.mjs';
import {
  compileWasm,
  instantiateModule,
  linesPerTurn,
  linesWhenQuiet,
  pageModuleEnv,
  platformStdlibDir,
} from './compilerCopy';
import { nodeModuleEnv } from './testing/nodeModule';

test('the module’s lines of one turn reach the console as one message, in order', async () => {
  const messages: string[] = [];
  const print = linesPerTurn((text) => messages.push(text));
  print('IDEWorkspace::didChangeSource: file:///a.vx');
  print('SymbolTable::removeClassBySource, remove class: 甲');
  expect(messages).toEqual([]);
  await Promise.resolve();
  print('下一轮');
  await Promise.resolve();
  expect(messages).toEqual([
    'IDEWorkspace::didChangeSource: file:///a.vx\nSymbolTable::removeClassBySource, remove class: 甲',
    '下一轮',
  ]);
});

test.each([
  ['html', 'web'],
  ['windows', 'windows'],
  ['android', 'android/源代码'],
  ['linux', 'web'],
  ['', 'web'],
])('the page library of platform %j is in %s', (platform, folder) => {
  expect(platformStdlibDir(platform)).toBe(folder);
});

test('trace lines wait for the module to be quiet, or a few seconds at most; flush writes them at once', () => {
  vi.useFakeTimers();
  try {
    const messages: string[] = [];
    const print = linesWhenQuiet((text) => messages.push(text), 100, 1000);
    print('一');
    vi.advanceTimersByTime(60);
    print('二');
    vi.advanceTimersByTime(60);
    expect(messages).toEqual([]);
    vi.advanceTimersByTime(40);
    expect(messages).toEqual(['一\n二']);
    // A module that never goes quiet still has its lines written once the latest moment comes.
    for (let t = 0; t < 1100; t += 50) {
      print(`行${t}`);
      vi.advanceTimersByTime(50);
    }
    expect(messages).toHaveLength(2);
    expect(messages[1].split('\n')).toHaveLength(20);
    print('三');
    print.flush();
    expect(messages.at(-1)).toContain('三');
    vi.advanceTimersByTime(1000);
    expect(messages.at(-1)).toContain('三');
  } finally {
    vi.useRealTimers();
  }
});

test('trace lines reach the console only while the project’s debug setting is on, before the error lines', async () => {
  const log = vi.spyOn(console, 'log').mockImplementation(() => {});
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  const order: string[] = [];
  log.mockImplementation((text: string) => void order.push(text));
  warn.mockImplementation((text: string) => void order.push(text));
  const { print, printErr } = pageModuleEnv.factoryArgs!;
  pageModuleEnv.showTrace!(false);
  print!('Trace: 不该出现');
  pageModuleEnv.showTrace!(true);
  print!('Trace: 出现');
  printErr!('Error: 错误');
  await Promise.resolve();
  expect(order).toEqual(['Trace: 出现', 'Error: 错误']);
  log.mockRestore();
  warn.mockRestore();
});

describe('the module’s own compile', () => {
  // The smallest module there is: the magic number and the version.
  const EMPTY_MODULE = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
  afterEach(() => vi.unstubAllGlobals());

  test.each([
    ['application/wasm', true],
    ['application/octet-stream', false],
    [null, false],
  ])('an answer of type %j is fetched once and compiled (streaming: %j)', async (type, streamed) => {
    const fetches: string[] = [];
    vi.stubGlobal('fetch', async (path: string) => {
      fetches.push(path);
      // Without a compressed copy the page server answers with the page document.
      if (path.endsWith('.gz')) return new Response('<!doctype html>', { headers: { 'content-type': 'text/html' } });
      return new Response(EMPTY_MODULE, { headers: type ? { 'content-type': type } : {} });
    });
    const streaming = vi.spyOn(WebAssembly, 'compileStreaming');
    const module = await compileWasm('/libvoxc/libvoxc.wasm');
    expect(module).toBeInstanceOf(WebAssembly.Module);
    expect(fetches).toEqual(['/libvoxc/libvoxc.wasm.gz', '/libvoxc/libvoxc.wasm']);
    expect(streaming).toHaveBeenCalledTimes(streamed ? 1 : 0);
    streaming.mockRestore();
  });

  test('the compressed copy, where the page has it, is the one fetched, decompressed and compiled streaming', async () => {
    const wasm = readFileSync(join(moduleDir, 'libvoxc.wasm'));
    const fetches: string[] = [];
    vi.stubGlobal('fetch', async (path: string) => {
      fetches.push(path);
      return new Response(gzipSync(wasm), { headers: { 'content-type': 'application/gzip' } });
    });
    const streaming = vi.spyOn(WebAssembly, 'compileStreaming');
    const module = await compileWasm('/libvoxc/libvoxc.wasm');
    expect(fetches).toEqual(['/libvoxc/libvoxc.wasm.gz']);
    expect(streaming).toHaveBeenCalledTimes(1);
    expect(WebAssembly.Module.exports(module)).toEqual(WebAssembly.Module.exports(new WebAssembly.Module(wasm)));
    streaming.mockRestore();
  });

  test('a module the host does not hold is an error with its status', async () => {
    vi.stubGlobal('fetch', async () => new Response('', { status: 404 }));
    await expect(compileWasm('/libvoxc/libvoxc.wasm')).rejects.toThrow('/libvoxc/libvoxc.wasm: 404');
  });

  test('the loader instantiates the module its environment compiled, and fails with it', async () => {
    const wasm = readFileSync(join(moduleDir, 'libvoxc.wasm'));
    const compiled = vi.fn(() => WebAssembly.compile(wasm));
    const env = { ...nodeModuleEnv(), compileModule: compiled };
    const M = await instantiateModule(env, 'no names');
    expect(compiled).toHaveBeenCalledTimes(1);
    const options = new M.Options();
    expect(options.ideMode).toBe(false);
    options.delete();

    // Without the race the factory's promise would never settle.
    const broken = { ...nodeModuleEnv(), compileModule: () => Promise.reject(new Error('编译失败')) };
    await expect(instantiateModule(broken, 'no names')).rejects.toThrow('编译失败');
  });
});

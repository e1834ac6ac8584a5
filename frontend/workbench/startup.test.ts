import { describe, expect, test, vi } from 'vitest';
import { runStartup, startReadsEarly, type StartupDeps } from './startup';

function recorder() {
  const seen: Array<string> = [];
  return {
    seen,
    view: {
      progress: (p: number, t: string) => seen.push(`${p} ${t}`),
      background: (url: string | null) => seen.push(`bg ${url}`),
      error: (t: string) => seen.push(`error ${t}`),
      fadeOut: () => seen.push('fade'),
      done: () => seen.push('done'),
    },
  };
}

const deps = (over: Partial<StartupDeps> = {}): StartupDeps => ({
  loadBackgroundImage: async () => null,
  preloadImage: vi.fn(async () => {}),
  fetchRecentProjects: async () => {},
  loadWasm: async () => {},
  compilerError: () => null,
  wait: async () => {},
  ...over,
});

describe('start-up sequence', () => {
  test('passes its steps in order and fades out after 300 ms, gone 350 ms later', async () => {
    const r = recorder();
    const waits: number[] = [];
    const d = deps({ wait: async (ms) => void waits.push(ms) });
    await runStartup(d, r.view);
    expect(r.seen).toEqual([
      '10 正在加载主题配置...',
      '20 正在加载背景图...',
      'bg null',
      '40 正在加载最近项目...',
      '55 正在加载 WASM 引擎...',
      '100 准备就绪',
      'fade',
      'done',
    ]);
    expect(waits).toEqual([300, 350]);
    expect(d.preloadImage).not.toHaveBeenCalled();
  });

  test('the three reads start together; the steps still show in order, each once its read is done', async () => {
    const r = recorder();
    const started: string[] = [];
    const finish: Record<string, (v?: unknown) => void> = {};
    const read = (name: string) => () => {
      started.push(name);
      return new Promise<never>((resolve) => (finish[name] = resolve as (v?: unknown) => void));
    };
    const running = runStartup(
      deps({ loadBackgroundImage: read('bg'), fetchRecentProjects: read('recent'), loadWasm: read('wasm') }),
      r.view,
    );
    expect(started).toEqual(['bg', 'recent', 'wasm']);
    finish.wasm();
    finish.recent();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(r.seen.at(-1)).toBe('20 正在加载背景图...');
    finish.bg(null);
    await running;
    expect(r.seen.slice(2, 6)).toEqual([
      'bg null',
      '40 正在加载最近项目...',
      '55 正在加载 WASM 引擎...',
      '100 准备就绪',
    ]);
  });

  test('a stored picture is preloaded before it is shown', async () => {
    const r = recorder();
    const d = deps({ loadBackgroundImage: async () => 'data:image/png;base64,AAAA' });
    await runStartup(d, r.view);
    expect(d.preloadImage).toHaveBeenCalledWith('data:image/png;base64,AAAA');
    expect(r.seen).toContain('bg data:image/png;base64,AAAA');
  });

  test('failing steps are reported and the sequence still ends', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const r = recorder();
    await runStartup(
      deps({
        loadBackgroundImage: async () => Promise.reject(new Error('no db')),
        fetchRecentProjects: async () => Promise.reject(new Error('x')),
        loadWasm: async () => Promise.reject(new Error('y')),
        compilerError: () => 'WASM 加载失败',
      }),
      r.view,
    );
    expect(r.seen).toContain('bg null');
    expect(r.seen).toContain('error 编译器加载失败: WASM 加载失败');
    expect(r.seen.slice(-3)).toEqual(['100 准备就绪', 'fade', 'done']);
  });

  test('reads started early run once: the sequence awaits the same ones, failures included', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls: string[] = [];
    const counted =
      <T>(name: string, answer: () => Promise<T>) =>
      () => (calls.push(name), answer());
    const early = startReadsEarly(
      deps({
        loadBackgroundImage: counted('bg', async () => 'data:image/png;base64,AAAA'),
        preloadImage: vi.fn(async () => void calls.push('preload')),
        fetchRecentProjects: counted('recent', async () => Promise.reject(new Error('x'))),
        loadWasm: counted('wasm', async () => {}),
      }),
    );
    expect(calls).toEqual(['bg', 'recent', 'wasm']);
    await new Promise((resolve) => setTimeout(resolve, 0));
    const r = recorder();
    await runStartup(early, r.view);
    expect(calls).toEqual(['bg', 'recent', 'wasm', 'preload']);
    expect(r.seen).toContain('bg data:image/png;base64,AAAA');
    expect(r.seen.slice(-3)).toEqual(['100 准备就绪', 'fade', 'done']);
    expect(console.error).toHaveBeenCalledWith('[App] 最近项目加载失败:', expect.any(Error));
  });
});

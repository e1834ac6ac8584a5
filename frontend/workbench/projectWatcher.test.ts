import { describe, expect, test, vi } from 'vitest';
import { createProjectWatcher } from './projectWatcher';

// A small world: the current path, a language store that a reset clears, and the reset itself.
function world() {
  const events: string[] = [];
  const state = { path: null as string | null, compiled: false, compiling: false, resetting: false };
  const resets: Array<() => void> = [];
  const watcher = createProjectWatcher({
    currentPath: () => state.path,
    resetProjectState: () => {
      events.push('reset');
      state.resetting = true;
      state.compiled = false;
      state.compiling = false;
      return new Promise<void>((resolve) => {
        resets.push(() => {
          state.resetting = false;
          resolve();
        });
      });
    },
    isProjectResetting: () => state.resetting,
    languageState: () => state,
    openProject: (p) => {
      events.push('compile ' + p);
      state.compiled = true;
    },
  });
  const open = (path: string | null) => {
    state.path = path;
    return watcher.run(path, true);
  };
  // Ends the oldest reset still running.
  return { events, state, watcher, open, finishReset: () => resets.shift()?.() };
}

describe('project-open watcher', () => {
  test('A then B: the switch is logged, reset, and B compiled', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const w = world();
    await w.open('/p/A');
    const run = w.open('/p/B');
    w.finishReset();
    await run;
    expect(w.events).toEqual(['compile /p/A', 'reset', 'compile /p/B']);
    expect(log).toHaveBeenCalledWith('[App] 项目切换: /p/A → /p/B');
    log.mockRestore();
  });

  test('A, welcome, B: reset and compile of B; A, welcome, A: nothing again', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const w = world();
    await w.open('/p/A');
    await w.open(null);
    expect(w.watcher.lastProjectPath()).toBe('/p/A');
    await w.open('/p/A');
    expect(w.events).toEqual(['compile /p/A']);
    await w.open(null);
    const run = w.open('/p/B');
    w.finishReset();
    await run;
    expect(w.events).toEqual(['compile /p/A', 'reset', 'compile /p/B']);
  });

  test('a switch while the old project still compiles compiles the new one', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const w = world();
    await w.open('/p/A');
    w.state.compiled = false;
    w.state.compiling = true;
    const run = w.open('/p/B');
    w.finishReset();
    await run;
    expect(w.events.slice(-2)).toEqual(['reset', 'compile /p/B']);
  });

  test('B then C before B’s reset ends: B is skipped, only C is compiled', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const w = world();
    await w.open('/p/A');
    const runB = w.open('/p/B');
    const runC = w.open('/p/C');
    w.finishReset();
    await runB;
    expect(log).toHaveBeenCalledWith('[App] 项目路径已变更，跳过编译:', '/p/B');
    w.finishReset();
    await runC;
    expect(w.events).toEqual(['compile /p/A', 'reset', 'reset', 'compile /p/C']);
    log.mockRestore();
  });

  test('nothing compiles while the compiler is not ready', async () => {
    const w = world();
    w.state.path = '/p/A';
    await w.watcher.run('/p/A', false);
    expect(w.events).toEqual([]);
  });
});

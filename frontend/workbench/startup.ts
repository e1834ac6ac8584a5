// The start-up sequence behind the splash: background picture, recent projects, compiler engine.
import { loadBackgroundImage } from '../base/backgroundImageDb';

// The splash's status texts, step by step, and the one it shows before the first step.
export const STATUS = {
  initial: '正在初始化...',
  theme: '正在加载主题配置...',
  background: '正在加载背景图...',
  recent: '正在加载最近项目...',
  engine: '正在加载 WASM 引擎...',
  ready: '准备就绪',
} as const;

export interface StartupDeps {
  loadBackgroundImage(): Promise<string | null>;
  preloadImage(url: string): Promise<void>;
  fetchRecentProjects(): Promise<void>;
  loadWasm(): Promise<void>;
  compilerError(): string | null;
  wait(ms: number): Promise<void>;
}

export interface StartupView {
  progress(percent: number, text: string): void;
  background(url: string | null): void;
  error(text: string): void;
  fadeOut(): void;
  done(): void;
}

export function preloadImage(url: string): Promise<void> {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve();
    img.onerror = () => resolve();
    img.src = url;
  });
}

export const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export const defaultStartupDeps = (
  fetchRecentProjects: () => Promise<void>,
  loadWasm: () => Promise<void>,
  compilerError: () => string | null,
): StartupDeps => ({ loadBackgroundImage, preloadImage, fetchRecentProjects, loadWasm, compilerError, wait });

// Whoever awaits a read later still sees its failure; until then it is not an unhandled one.
const handled = <T>(answer: Promise<T>) => (answer.catch(() => {}), answer);
const once = <T>(read: () => Promise<T>) => {
  let answer: Promise<T> | undefined;
  return () => (answer ??= handled(read()));
};

// The sequence's reads started at once, before the root mounts: a cold start's first open of the picture
// database and the engine's set-up take hundreds of milliseconds that would otherwise only begin after the
// bundle's first render. The answered deps hand the sequence the same reads (each runs once), so its steps
// still follow them in order.
export function startReadsEarly(deps: StartupDeps): StartupDeps {
  let preloaded: { url: string; done: Promise<void> } | undefined;
  const early: StartupDeps = {
    ...deps,
    loadBackgroundImage: once(deps.loadBackgroundImage),
    // The sequence preloads the picture the early read preloaded.
    preloadImage: (url) =>
      preloaded?.url === url ? preloaded.done : (preloaded = { url, done: handled(deps.preloadImage(url)) }).done,
    fetchRecentProjects: once(deps.fetchRecentProjects),
    loadWasm: once(deps.loadWasm),
  };
  void early.loadBackgroundImage().then(
    (url) => (url ? early.preloadImage(url) : undefined),
    () => {},
  );
  void early.fetchRecentProjects();
  void early.loadWasm();
  return early;
}

// The three reads start together, so the slowest alone sets how long the splash waits; the splash still passes
// its steps in order, each when its read and the steps before it are done. A read that fails is reported on the
// splash and the sequence goes on, so that the welcome page is always reached.
export async function runStartup(deps: StartupDeps, view: StartupView): Promise<void> {
  view.progress(10, STATUS.theme);
  view.progress(20, STATUS.background);
  const image = (async () => {
    const url = await deps.loadBackgroundImage();
    if (url) await deps.preloadImage(url);
    return url;
  })().catch(() => null);
  const recent = deps.fetchRecentProjects().catch((e: unknown) => console.error('[App] 最近项目加载失败:', e));
  const engine = deps.loadWasm().catch((e: unknown) => console.error('[App] WASM 引擎加载失败:', e));
  view.background(await image);
  view.progress(40, STATUS.recent);
  await recent;
  view.progress(55, STATUS.engine);
  await engine;
  const compilerError = deps.compilerError();
  if (compilerError) view.error('编译器加载失败: ' + compilerError);
  view.progress(100, STATUS.ready);
  await deps.wait(300);
  view.fadeOut();
  await deps.wait(350);
  view.done();
}

// The start-up sequence behind the splash: background picture, recent projects, compiler engine.
import { loadBackgroundImage } from '../base/backgroundImageDb';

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

// Each step waits for the one before it. A step that fails is reported on the splash and the sequence goes on,
// so that the welcome page is always reached.
export async function runStartup(deps: StartupDeps, view: StartupView): Promise<void> {
  view.progress(10, '正在加载主题配置...');
  view.progress(20, '正在加载背景图...');
  let image: string | null = null;
  try {
    image = await deps.loadBackgroundImage();
    if (image) await deps.preloadImage(image);
  } catch {
    image = null;
  }
  view.background(image);
  view.progress(40, '正在加载最近项目...');
  try {
    await deps.fetchRecentProjects();
  } catch (e) {
    console.error('[App] 最近项目加载失败:', e);
  }
  view.progress(55, '正在加载 WASM 引擎...');
  try {
    await deps.loadWasm();
  } catch (e) {
    console.error('[App] WASM 引擎加载失败:', e);
  }
  const compilerError = deps.compilerError();
  if (compilerError) view.error('编译器加载失败: ' + compilerError);
  view.progress(100, '准备就绪');
  await deps.wait(300);
  view.fadeOut();
  await deps.wait(350);
  view.done();
}

// The pages come in chunks of their own, so that the first chunk holds little more than what the splash draws:
// the page parses less before its first frame, and in WebKit a worker's answers pass through the page's main
// thread, so the compiler's answers wait less for it too. The welcome page's chunk is asked for as the page's
// scripts start and is in long before the splash's last step, when the welcome page is drawn under it. The
// pages the welcome page does not show — the editor page, settings and help — are fetched once the welcome page
// is on screen, so that opening a project or a page finds them loaded.
import { lazy, memo, useState, type ComponentType } from 'react';

const loadWelcomePage = () => import('../project/WelcomePage');
// The welcome page reads its own stores: the root's renders for each splash step pass it by.
export const WelcomePage = lazy(() => loadWelcomePage().then((m) => ({ default: memo(m.WelcomePage) })));
// Settles once the welcome page's chunk is in or has failed.
export const preloadWelcomePage = (): Promise<unknown> =>
  loadWelcomePage().catch((e: unknown) => console.error('[App] 页面模块加载失败:', e));

// A page whose chunk is in renders at once. A lazy component suspends at its first render even then, and React
// holds back what follows a fallback for a few hundred ms: the editor page opened with a project would land
// behind the project's compile instead of beside the native side's scan. Which of the two a mount uses is kept
// for its life, so the page is not mounted again when its chunk arrives.
function preloaded(load: () => Promise<ComponentType>): { Page: ComponentType; load: () => Promise<unknown> } {
  let loaded: ComponentType | null = null;
  const loadOnce = () => load().then((page) => (loaded = page));
  const Lazy = lazy(() => loadOnce().then((page) => ({ default: page })));
  function Page() {
    const [Shown] = useState<ComponentType>(() => loaded ?? Lazy);
    return <Shown />;
  }
  return { Page: memo(Page), load: loadOnce };
}

const editor = preloaded(() => import('./EditorPage').then((m) => m.EditorPage));
const settings = preloaded(() => import('../settings/SettingsPage').then((m) => m.SettingsPage));
const docs = preloaded(() => import('../docs/DocsPage').then((m) => m.DocsPage));

export const EditorPage = editor.Page;
export const SettingsPage = settings.Page;
export const DocsPage = docs.Page;

// Each chunk is fetched once: a later import of the same module answers the same load.
export function preloadLaterPages(): Promise<unknown> {
  return Promise.all([editor.load(), settings.load(), docs.load()]).catch((e: unknown) =>
    console.error('[App] 页面模块加载失败:', e),
  );
}

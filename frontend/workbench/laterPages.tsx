// The pages come in chunks of their own, so that the first chunk holds little more than what the splash draws:
// the page parses less before its first frame, and in WebKit a worker's answers pass through the page's main
// thread, so the compiler's answers wait less for it too. The welcome page's chunk is asked for as the page's
// scripts start and is in long before the splash's last step, when the welcome page is drawn under it. The
// pages the welcome page does not show — the editor page, settings and help — are fetched once the welcome page
// is on screen, so that opening a project or a page finds them loaded.
import { lazy, memo } from 'react';

const loadWelcomePage = () => import('../project/WelcomePage');
// The welcome page reads its own stores: the root's renders for each splash step pass it by.
export const WelcomePage = lazy(() => loadWelcomePage().then((m) => ({ default: memo(m.WelcomePage) })));
// Settles once the welcome page's chunk is in or has failed.
export const preloadWelcomePage = (): Promise<unknown> =>
  loadWelcomePage().catch((e: unknown) => console.error('[App] 页面模块加载失败:', e));

const loadEditorPage = () => import('./EditorPage');
const loadSettingsPage = () => import('../settings/SettingsPage');
const loadDocsPage = () => import('../docs/DocsPage');

export const EditorPage = lazy(() => loadEditorPage().then((m) => ({ default: m.EditorPage })));
export const SettingsPage = lazy(() => loadSettingsPage().then((m) => ({ default: m.SettingsPage })));
export const DocsPage = lazy(() => loadDocsPage().then((m) => ({ default: m.DocsPage })));

// Each chunk is fetched once: a later import of the same module answers the same load.
export function preloadLaterPages(): Promise<unknown> {
  return Promise.all([loadEditorPage(), loadSettingsPage(), loadDocsPage()]).catch((e: unknown) =>
    console.error('[App] 页面模块加载失败:', e),
  );
}

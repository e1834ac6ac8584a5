// The pages the welcome page does not show — the editor page, settings and help — come in chunks of their own.
// The first chunk then holds what the splash and the welcome page draw, so the page parses less before its first
// frame; and in WebKit a worker's fetches pass through the page's main thread, so the compiler module's fetch
// waits less for it too. Once the welcome page is on screen the chunks are fetched, so that opening a project or
// a page finds them loaded.
import { lazy } from 'react';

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

// The editor area's tab models and what happens to edits: passed to the compiler, saved on request and
// automatically (one pending save per tab), with the notifications the user asked for.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { useLayoutStore } from '../base/layoutStore';
import { useNotificationStore } from '../base/notificationStore';
import { isStdlibPath } from '../base/stdlibPaths';
import { isDiffTab, useProjectStore } from '../project/projectStore';
import { AutoSaver, type PendingSave } from './autoSave';
import { tabTitle } from './tabBar';
import { syncTabModels, type TabModel } from './tabModels';
import { useVexorinStore } from './vexorinStore';

const SAVED_NOTICE_MS = 2000;

export interface EditorTabs {
  tabs: ReadonlyMap<string, TabModel>;
  modelVersion: number;
  onContentChange(text: string): void;
  onSave(): void;
}

const notify = (...args: Parameters<ReturnType<typeof useNotificationStore.getState>['notify']>) =>
  useNotificationStore.getState().notify(...args);

const isProtected = (tab: string) => isStdlibPath(tab) && useLayoutStore.getState().editorSettings.stdlibProtection;

export function useEditorTabs(openTabs: string[], openFiles: ReadonlyMap<string, string>): EditorTabs {
  // The tab models as last committed; the next synchronisation starts from them.
  const current = useRef<ReadonlyMap<string, TabModel>>(new Map());
  const modelVersion = useRef(0);
  // The text this area last wrote for each tab: its coming back as the stored content is no outside change.
  const ownSaves = useRef(new Map<string, string>());
  // The project each tab was opened in. Saves go there: when another project is opened, the old tabs stay a
  // moment longer (until its tree is read) while the project folder already names the new one.
  const projectOf = useRef(new Map<string, string | null>());

  const write = useCallback(async (tab: string, text: string, projectPath: string | null) => {
    ownSaves.current.set(tab, text);
    const saved = await useProjectStore.getState().saveFile(tab, text, projectPath ?? undefined);
    if (!saved) notify('error', '保存失败', tabTitle(tab));
    return saved;
  }, []);

  const autoSaver = useRef<AutoSaver | null>(null);
  autoSaver.current ??= new AutoSaver(async (tab: string, { text, projectPath }: PendingSave) => {
    const saved = await write(tab, text, projectPath);
    if (saved && useNotificationStore.getState().notifyOnAutoSave) {
      notify('success', '自动保存', tabTitle(tab), SAVED_NOTICE_MS);
    }
  });

  // Worked out while rendering, so a tab that just opened is shown with its model at once (the one editor then
  // only changes its model). Repeating it before a commit changes nothing more.
  const sync = useMemo(() => {
    const result = syncTabModels(current.current, openTabs, openFiles, (id, text) => ownSaves.current.get(id) === text);
    if (result.tookStored) modelVersion.current += 1;
    return result;
  }, [openTabs, openFiles]);

  useLayoutEffect(() => {
    const before = current.current;
    for (const id of before.keys()) {
      if (sync.tabs.has(id)) continue;
      // A closed tab's pending save is written now, not lost.
      void autoSaver.current!.flush(id);
      ownSaves.current.delete(id);
      projectOf.current.delete(id);
    }
    const project = useProjectStore.getState().currentProjectPath;
    for (const id of sync.tabs.keys()) if (!projectOf.current.has(id)) projectOf.current.set(id, project);
    for (const id of sync.newlyChangedOutside) {
      // Its edits wait for the user's own save instead of overwriting what changed on disk.
      autoSaver.current!.cancel(id);
      notify('warning', '文件已在外部更改', `${tabTitle(id)}：编辑器保留了未保存的内容，按 Ctrl+S 以保存它`);
    }
    current.current = sync.tabs;
  }, [sync]);

  useEffect(() => {
    const saver = autoSaver.current!;
    return () => void saver.flushAll();
  }, []);

  const onContentChange = useCallback((text: string) => {
    const { activeTab: tab, openFiles: stored } = useProjectStore.getState();
    if (tab === null || isDiffTab(tab)) return;
    const language = useVexorinStore.getState();
    if (language.ready && tab.endsWith('.vx')) {
      language.syncSource(tab, text);
      language.requestLintFile(tab);
    }
    if (!useLayoutStore.getState().editorSettings.autoSave || isProtected(tab)) return;
    if (current.current.get(tab)?.changedOutside) return;
    if (stored.get(tab) === text) autoSaver.current!.cancel(tab);
    else autoSaver.current!.schedule(tab, text, projectOf.current.get(tab) ?? null);
  }, []);

  const onSave = useCallback(() => {
    const tab = useProjectStore.getState().activeTab;
    const entry = tab === null ? undefined : current.current.get(tab);
    if (tab === null || !entry || isDiffTab(tab) || isProtected(tab)) return;
    autoSaver.current!.cancel(tab);
    void write(tab, entry.model.getText(), projectOf.current.get(tab) ?? null).then((saved) => {
      if (saved && useNotificationStore.getState().notifyOnSave) {
        notify('success', '文件已保存', tabTitle(tab), SAVED_NOTICE_MS);
      }
    });
  }, [write]);

  return { tabs: sync.tabs, modelVersion: modelVersion.current, onContentChange, onSave };
}

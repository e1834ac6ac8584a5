// The editor's tabs as text: one text model per open tab, kept in step with the project store's stored contents,
// what becomes of edits (passed to the compiler, marked unsaved, saved on request and automatically), and the
// question asked before tabs with unsaved text go. It lives as long as the page, so no text depends on the
// editor area being shown.
//
// Entry points for other parts of the page: `saveActive`, `undo`, `redo` and `runCommand` act on the active
// editor tab (the title bar, shortcuts); `closeTab`, `closeOtherTabs`, `closeTabsToRight` and `closeAllTabs`
// close tabs as the tab bar does, asking first; `confirmLeavingTabs` asks before every open tab goes (the welcome page, another
// project, the window closing).
import { create } from 'zustand';
import { invoke } from '../base/host';
import { useLayoutStore } from '../base/layoutStore';
import { useNotificationStore } from '../base/notificationStore';
import { isStdlibPath } from '../base/stdlibPaths';
import {
  absolutePath,
  hasUnsavedText,
  isDiffTab,
  onFileChange,
  renameKeys,
  useProjectStore,
  type ProjectState,
} from '../project/projectStore';
import { PendingSaves, type PendingSave } from './pendingSaves';
import type { SourceChange } from './sourceEdits';
import { tabTitle } from './tabBar';
import { syncTabModels, type TabModel } from './tabModels';
import { useVexorinStore } from './vexorinStore';

// The key-binding table's rows that the editor runs (`runCommand` with the row's command).
export { EDITOR_KEY_COMMANDS } from './editorCommands';

const SAVED_NOTICE_MS = 2000;

export type LeaveAnswer = 'save' | 'discard' | 'cancel';

// What the code editor showing the active tab offers the rest of the page.
export interface EditorHandle {
  undo(): void;
  redo(): void;
  // Focuses the editor and runs one of its commands or actions ("editor.action.formatDocument").
  run(command: string): void;
}

export interface EditorState {
  tabs: ReadonlyMap<string, TabModel>;
  // Grows when models took stored content while the tab list stayed the same, so the editor takes it over.
  modelVersion: number;
  // The tabs the open question lists ("保存" / "不保存" / "取消"), or null while none is open.
  question: string[] | null;

  // The active tab's editor reports its whole text after a change, and the change when it can tell it.
  contentChanged(text: string, change?: SourceChange): void;
  // Saves as Ctrl+S does: the active text tab, with the notice the user asked for. True once on disk.
  saveActive(): Promise<boolean>;
  undo(): void;
  redo(): void;
  // An editor command on the active text tab's editor (nothing without one): the page's keys for the editor.
  runCommand(command: string): void;
  attachEditor(handle: EditorHandle | null): void;
  // Each answers true when the tabs were closed, false when the user chose to stay or a save failed.
  closeTab(id: string): Promise<boolean>;
  closeOtherTabs(id: string): Promise<boolean>;
  closeTabsToRight(id: string): Promise<boolean>;
  closeAllTabs(): Promise<boolean>;
  // Before every open tab goes: pending saves are written, then the tabs still holding unsaved text are listed
  // in one question. True to go on (all saved, or dropped by the user's choice). `onAsk` runs when the question
  // is shown.
  confirmLeavingTabs(onAsk?: () => void): Promise<boolean>;
  answer(choice: LeaveAnswer): void;
  // Rewrites files other than the shown one as one change (the other files of a rename): an open tab takes its
  // new text as an unsaved edit, a closed file is written on disk, and the compiler gets every new text. Nothing
  // is changed unless every file can be: the answer names the first one that cannot and why.
  editFiles(edits: ReadonlyMap<string, (text: string) => string>): Promise<FileEditRefusal | null>;
}

export interface FileEditRefusal {
  path: string;
  reason: 'protected' | 'unreadable' | 'unwritten';
}

const notify = (...args: Parameters<ReturnType<typeof useNotificationStore.getState>['notify']>) =>
  useNotificationStore.getState().notify(...args);

const project = () => useProjectStore.getState();

const isProtected = (tab: string) => isStdlibPath(tab) && useLayoutStore.getState().editorSettings.stdlibProtection;

// The tabs whose model holds a text that differs from their stored content.
function unsavedOf(tabs: ReadonlyMap<string, TabModel>): Set<string> {
  const unsaved = new Set<string>();
  for (const [id, tab] of tabs) {
    if (!isDiffTab(id) && tab.stored !== undefined && tab.model.getText() !== tab.stored) unsaved.add(id);
  }
  return unsaved;
}

// The text this store last wrote for each tab: its coming back as the stored content is no outside change.
const ownSaves = new Map<string, string>();
// The project each tab was opened in. Saves go there: when another project is opened, the old tabs stay a
// moment longer (until its tree is read) while the project folder already names the new one.
const projectOf = new Map<string, string | null>();
let editor: EditorHandle | null = null;
let answerQuestion: ((choice: LeaveAnswer) => void) | null = null;

async function write(tab: string, { text, projectPath, automatic }: PendingSave): Promise<boolean> {
  ownSaves.set(tab, text);
  const saved = await project().saveFile(tab, text, projectPath ?? undefined);
  if (!saved) notify('error', '保存失败', tabTitle(tab));
  else if (automatic && useNotificationStore.getState().notifyOnAutoSave)
    notify('success', '自动保存', tabTitle(tab), SAVED_NOTICE_MS);
  return saved;
}

const saves = new PendingSaves(write);

export const useEditorStore = create<EditorState>()((set, get) => {
  // Writes the tab's text now (after a move or deletion of its file under way). False when it did not reach disk.
  function saveTab(id: string): Promise<boolean> {
    const tab = get().tabs.get(id);
    if (!tab || isDiffTab(id) || isProtected(id)) return Promise.resolve(false);
    return saves.saveNow(id, tab.model.getText(), projectOf.get(id) ?? null);
  }

  function ask(files: string[]): Promise<LeaveAnswer> {
    // A newer question (the window closing while a tab's question is open) replaces the open one.
    answerQuestion?.('cancel');
    return new Promise((resolve) => {
      answerQuestion = (choice) => {
        answerQuestion = null;
        set({ question: null });
        resolve(choice);
      };
      set({ question: files });
    });
  }

  // Pending saves of `ids` are written first; the tabs still holding unsaved text are then asked about.
  async function confirmLeaving(ids: readonly string[], onAsk?: () => void): Promise<boolean> {
    await saves.flushAll(ids.filter((id) => saves.has(id)));
    const marked = ids.filter((id) => hasUnsavedText(id));
    if (marked.length === 0) return true;
    onAsk?.();
    const choice = await ask(marked);
    if (choice === 'cancel') return false;
    if (choice === 'discard') {
      for (const id of marked) saves.cancel(id);
      return true;
    }
    const saved = await Promise.all(marked.map((id) => saveTab(id)));
    return saved.every(Boolean);
  }

  async function closeAsking(ids: readonly string[], close: () => void): Promise<boolean> {
    if (!(await confirmLeaving(ids))) return false;
    close();
    return true;
  }

  return {
    tabs: new Map(),
    modelVersion: 0,
    question: null,

    contentChanged(text, change) {
      const { activeTab: tab, openFiles: stored, deletedTabs } = project();
      if (tab === null || isDiffTab(tab)) return;
      const deleted = deletedTabs.has(tab);
      const language = useVexorinStore.getState();
      // A deleted file is no source of the project until it is written again.
      if (language.ready && tab.endsWith('.vx') && !deleted) {
        language.syncSource(tab, text, change);
        language.requestLintFile(tab);
      }
      const model = get().tabs.get(tab);
      if (model) {
        const unsaved = new Set(project().unsavedTabs);
        if (model.stored !== undefined && model.model.getText() !== model.stored) unsaved.add(tab);
        else unsaved.delete(tab);
        project().setUnsavedTabs(unsaved);
      }
      if (!useLayoutStore.getState().editorSettings.autoSave || isProtected(tab) || deleted) return;
      if (model?.changedOutside) return;
      if (stored.get(tab) === text) saves.cancel(tab);
      else saves.schedule(tab, text, projectOf.get(tab) ?? null);
    },

    async editFiles(edits) {
      const root = project().currentProjectPath;
      const texts = new Map<string, string>();
      for (const [path, change] of edits) {
        if (isProtected(path)) return { path, reason: 'protected' };
        const tab = get().tabs.get(path);
        try {
          const text = tab
            ? tab.model.getText()
            : await invoke<string>('read_file_content', { path: absolutePath(root ?? '', path) });
          texts.set(path, change(text));
        } catch {
          return { path, reason: 'unreadable' };
        }
      }
      const language = useVexorinStore.getState();
      for (const [path, text] of texts) {
        const tab = get().tabs.get(path);
        if (tab) tab.model.setText(text);
        else if (!(await project().saveFile(path, text))) return { path, reason: 'unwritten' };
        if (path.endsWith('.vx')) language.syncSource(path, text);
      }
      project().setUnsavedTabs(unsavedOf(get().tabs));
      language.requestLintAll();
      return null;
    },

    async saveActive() {
      const tab = project().activeTab;
      if (tab === null || isDiffTab(tab) || !get().tabs.has(tab) || isProtected(tab)) return false;
      const saved = await saveTab(tab);
      if (saved && useNotificationStore.getState().notifyOnSave) {
        notify('success', '文件已保存', tabTitle(tab), SAVED_NOTICE_MS);
      }
      return saved;
    },

    undo() {
      if (activeTextTab() !== null) editor?.undo();
    },

    redo() {
      if (activeTextTab() !== null) editor?.redo();
    },

    runCommand(command) {
      if (activeTextTab() !== null) editor?.run(command);
    },

    attachEditor(handle) {
      editor = handle;
    },

    closeTab: (id) => closeAsking([id], () => project().closeFile(id)),
    // A diff tab keeps no file tab: closing the others from it closes every tab.
    closeOtherTabs: (id) =>
      closeAsking(
        project().openTabs.filter((t) => t !== id || !project().openFiles.has(id)),
        () => project().closeOtherFiles(id),
      ),
    closeTabsToRight: (id) => {
      const tabs = project().openTabs;
      return closeAsking(tabs.includes(id) ? tabs.slice(tabs.indexOf(id) + 1) : [], () =>
        project().closeFilesToRight(id),
      );
    },
    closeAllTabs: () => closeAsking(project().openTabs, () => project().closeAllFiles()),

    confirmLeavingTabs: (onAsk) => confirmLeaving(project().openTabs, onAsk),

    answer(choice) {
      answerQuestion?.(choice);
    },
  };
});

function activeTextTab(): string | null {
  const tab = project().activeTab;
  return tab !== null && !isDiffTab(tab) && useEditorStore.getState().tabs.has(tab) ? tab : null;
}

// ---- keeping the models in step with the project store ----

let seenTabs: readonly string[] = [];
let seenFiles: ReadonlyMap<string, string> = new Map();

function synchronise(s: ProjectState): void {
  if (s.openTabs === seenTabs && s.openFiles === seenFiles) return;
  seenTabs = s.openTabs;
  seenFiles = s.openFiles;
  const before = useEditorStore.getState().tabs;
  const result = syncTabModels(before, s.openTabs, s.openFiles, (id, text) => ownSaves.get(id) === text);
  for (const id of before.keys()) {
    if (result.tabs.has(id)) continue;
    // A closed tab's pending save is written now, not lost (one the user chose to drop is gone already).
    void saves.flush(id);
    ownSaves.delete(id);
    projectOf.delete(id);
  }
  for (const id of result.tabs.keys()) if (!projectOf.has(id)) projectOf.set(id, s.currentProjectPath);
  for (const id of result.newlyChangedOutside) {
    // Its edits wait for the user's own save instead of overwriting what changed on disk.
    saves.cancel(id);
    notify('warning', '文件已在外部更改', `${tabTitle(id)}：编辑器保留了未保存的内容，按 Ctrl+S 以保存它`);
  }
  useEditorStore.setState((e) => ({
    tabs: result.tabs,
    modelVersion: result.tookStored ? e.modelVersion + 1 : e.modelVersion,
  }));
  project().setUnsavedTabs(unsavedOf(result.tabs));
}

function rekey<V>(map: Map<string, V>, from: string, to: string): void {
  const next = renameKeys(map, from, to);
  map.clear();
  for (const [k, v] of next) map.set(k, v);
}

// Told before the project store's tabs change, so the models and saves are under the new ids when they do.
onFileChange((change) => {
  switch (change.kind) {
    case 'hold':
      return saves.hold(change.path);
    case 'release':
      return saves.release(change.path);
    case 'moved': {
      const { from, to } = change;
      saves.move(from, to);
      rekey(ownSaves, from, to);
      rekey(projectOf, from, to);
      useEditorStore.setState((e) => ({ tabs: renameKeys(e.tabs, from, to) }));
      return;
    }
    case 'deleted':
      return saves.cancelIn(change.path);
  }
});

useProjectStore.subscribe(synchronise);
synchronise(useProjectStore.getState());

// Tests start every case from an empty editor.
export function resetEditorForTests(): void {
  for (const id of [...useEditorStore.getState().tabs.keys()]) saves.cancel(id);
  ownSaves.clear();
  projectOf.clear();
  editor = null;
  answerQuestion = null;
  seenTabs = [];
  seenFiles = new Map();
  useEditorStore.setState({ tabs: new Map(), modelVersion: 0, question: null });
  synchronise(useProjectStore.getState());
}

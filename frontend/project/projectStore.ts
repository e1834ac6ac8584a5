// The open project: the recent-project list, the project folder and its tree, the open tabs with the text of
// each open file, diff tabs, the editor's pending cursor request and the file tree's clipboard.
//
// Every change sets new objects, so subscribers see it. No action rejects: a native error is written to the
// console with an English prefix and the action ends with its neutral result. Actions that wait for the native
// side apply their answer to the state as it is when the answer arrives.
import { create } from 'zustand';
import { useLayoutStore } from '../base/layoutStore';
import { hasHost, invoke } from '../base/host';
import { isNativeError, isNativeErrorAbout } from '../base/nativeErrors';
import { provideOpenProject } from '../base/openProject';
import { sourceNotifications } from '../base/sourceNotifications';
import { isStdlibPath } from '../base/stdlibPaths';
import {
  absolutePath,
  baseName,
  copyName,
  diffTabId,
  isAtOrBelow,
  isDiffTab,
  joinRelative,
  parentOf,
  tabIdFor,
} from './paths';
import { closeTab, followDeletion, isMarked, marksOf, renameKeys, renameSet, renameTabs, type TabMarks } from './tabs';

// Tab ids are read by the editor area, which sees this folder only through this module.
export { absolutePath, baseName, diffTabId, isAtOrBelow, isDiffTab, tabFilePath } from './paths';
export { isInChange, isMarked, renamedId, renameKeys } from './tabs';

// Files moved or deleted by anyone (the tree, the assistant's tools, Git), told to whoever keeps something per
// file: the editor (text models, unsaved text, pending saves), the problems list. `moved` and `deleted` are told
// before the tabs change, so a listener can move or drop what it keeps under the old ids first. Between `hold`
// and `release` the files at or below the path (the empty path: the whole project) are being changed on disk:
// nothing may write them meanwhile.
export type FileChange =
  | { kind: 'hold'; path: string }
  | { kind: 'release'; path: string }
  | { kind: 'moved'; from: string; to: string }
  | { kind: 'deleted'; path: string };

export type FileChangeListener = (change: FileChange) => void;

const fileChangeListeners = new Set<FileChangeListener>();

// Answers the function that stops listening.
export function onFileChange(listener: FileChangeListener): () => void {
  fileChangeListeners.add(listener);
  return () => void fileChangeListeners.delete(listener);
}

function tell(change: FileChange): void {
  for (const listener of [...fileChangeListeners]) {
    try {
      listener(change);
    } catch (e) {
      console.error('[ProjectStore] a file-change listener failed:', e);
    }
  }
}

export interface RecentProject {
  name: string;
  path: string;
  opened_at: string;
}

export interface FileNode {
  id: string;
  label: string;
  children?: FileNode[];
}

export interface DiffTab {
  filePath: string;
  staged: boolean;
}

// A place the compiler named (a definition, an outline entry, a problem): 1-based, its column in code points as
// the compiler counts them; the editor converts it with the line's text once the file is shown.
export interface GotoRequest {
  line: number;
  col: number;
}

// A new entry whose name the file tree is asked to take (a key press asks for a new file).
export interface NewEntryRequest {
  parentId: string;
  type: 'file' | 'folder';
}

export interface TreeClipboard {
  path: string;
  mode: 'copy' | 'cut';
}

export interface ProjectState {
  recentProjects: RecentProject[];
  currentProjectPath: string | null;
  fileTree: FileNode[];
  fileTreeLoading: boolean;
  openFiles: ReadonlyMap<string, string>;
  openTabs: string[];
  activeTab: string | null;
  diffTabs: ReadonlyMap<string, DiffTab>;
  pendingGoto: GotoRequest | null;
  // Until the file tree takes it and shows its name input.
  newEntryRequest: NewEntryRequest | null;
  clipboard: TreeClipboard | null;
  // Tabs whose editor text differs from the text last read or saved (the editor keeps this current).
  unsavedTabs: ReadonlySet<string>;
  // Tabs kept open with their text after their file was deleted, until they are saved or closed.
  deletedTabs: ReadonlySet<string>;

  fetchRecentProjects(): Promise<void>;
  openFolder(): Promise<string | null>;
  addRecentProject(path: string): Promise<void>;
  removeRecentProject(path: string): Promise<void>;
  clearRecentProjects(): Promise<void>;
  setCurrentProjectPath(path: string | null): void;
  loadFileTree(path: string): Promise<void>;
  refreshFileTree(): Promise<void>;
  openFile(path: string): Promise<void>;
  openDiffTab(filePath: string, staged: boolean): void;
  closeFile(id: string): void;
  closeOtherFiles(id: string): void;
  closeAllFiles(): void;
  closeFilesToRight(id: string): void;
  setActiveTab(id: string | null): void;
  // True once the text is on disk. `projectPath` names the project the text belongs to when that may no longer
  // be the open one (an automatic save that comes due after a project switch); such a save leaves the open
  // project's state alone.
  saveFile(path: string, text: string, projectPath?: string): Promise<boolean>;
  getFileContent(id: string): string | undefined;
  updateFileContent(id: string, text: string): void;
  reloadOpenFiles(): Promise<void>;
  reloadFile(path: string): Promise<void>;
  createFile(path: string): Promise<boolean>;
  createDirectory(path: string): Promise<boolean>;
  deletePath(path: string): Promise<boolean>;
  renamePath(oldPath: string, newPath: string): Promise<boolean>;
  copyToClipboard(path: string): void;
  cutToClipboard(path: string): void;
  pasteFromClipboard(target: string): Promise<boolean>;
  setPendingGoto(goto: GotoRequest | null): void;
  requestNewEntry(request: NewEntryRequest | null): void;
  setUnsavedTabs(ids: ReadonlySet<string>): void;
  // The one way files move, are deleted or change under the open tabs. `run` does it on disk (and rejects when
  // that fails, which these pass on); meanwhile nothing writes the files concerned, and afterwards the tabs,
  // their texts and marks follow: a moved file's tabs move with it; a deleted file's tab closes unless it holds
  // unsaved text, which keeps it open, marked deleted.
  moveFiles(from: string, to: string, run: () => Promise<unknown>): Promise<void>;
  deleteFiles(path: string, run: () => Promise<unknown>): Promise<void>;
  // A change whose outcome shows only afterwards (a Git discard or checkout, the assistant writing a file): the
  // caller reloads what changed inside `run`.
  holdFiles<T>(path: string, run: () => Promise<T>): Promise<T>;
}

const isVx = (path: string) => path.endsWith('.vx');

// Copies beside an existing entry are numbered up to this; a folder with more is refused.
const MAX_COPY_NAMES = 100;

function findNode(nodes: FileNode[], id: string): FileNode | undefined {
  for (const n of nodes) {
    if (n.id === id) return n;
    if (n.children && id.startsWith(`${n.id}/`)) return findNode(n.children, id);
  }
  return undefined;
}

function without<V>(map: ReadonlyMap<string, V>, drop: (key: string) => boolean): Map<string, V> {
  return new Map([...map].filter(([k]) => !drop(k)));
}

const withoutId = (set: ReadonlySet<string>, id: string): ReadonlySet<string> =>
  set.has(id) ? new Set([...set].filter((k) => k !== id)) : set;

export const useProjectStore = create<ProjectState>()((set, get) => {
  // Places a copy of `src` (absolute) at `dest` (relative) without ever replacing an existing entry: the target
  // is first created empty, which fails when something is there already, and then the next copy name is tried.
  // So a file pasted into its own folder gets a copy under a new name instead of being copied onto itself.
  async function copyWithoutReplacing(project: string, src: string, dest: string, folder: boolean): Promise<void> {
    const parent = parentOf(dest);
    const name = baseName(dest);
    for (let n = 0; n <= MAX_COPY_NAMES; n++) {
      const candidate = absolutePath(project, joinRelative(parent, n === 0 ? name : copyName(name, n)));
      try {
        await invoke(folder ? 'create_directory' : 'create_file', { path: candidate });
      } catch (e) {
        if (isNativeError(e, folder ? 'directoryExists' : 'fileExists')) continue;
        throw e;
      }
      try {
        await invoke('copy_path', { src, dest: candidate });
      } catch (e) {
        // The empty placeholder is ours; a refused copy leaves nothing behind.
        await invoke('delete_path', { path: candidate }).catch(() => {});
        throw e;
      }
      return;
    }
    throw `${MAX_COPY_NAMES} copies of ${name} exist already`;
  }

  // The files at or below `path` are gone: listeners drop what they keep of them, then the tabs follow.
  function applyDeletion(path: string, activeAfter: 'neighbour' | 'last') {
    tell({ kind: 'deleted', path });
    set((s) => followDeletion(s, (id) => isAtOrBelow(id, path), activeAfter));
  }

  return {
    recentProjects: [],
    currentProjectPath: null,
    fileTree: [],
    fileTreeLoading: false,
    openFiles: new Map(),
    openTabs: [],
    activeTab: null,
    diffTabs: new Map(),
    pendingGoto: null,
    newEntryRequest: null,
    clipboard: null,
    unsavedTabs: new Set(),
    deletedTabs: new Set(),

    async fetchRecentProjects() {
      if (!hasHost()) return;
      try {
        const list = await invoke<RecentProject[]>('get_recent_projects');
        set({ recentProjects: Array.isArray(list) ? list : [] });
      } catch (e) {
        console.error('Failed to fetch recent projects:', e);
      }
    },

    async openFolder() {
      if (!hasHost()) return null;
      try {
        const path = await invoke<string | null>('pick_folder');
        return typeof path === 'string' ? path : null;
      } catch (e) {
        console.error('Failed to pick folder:', e);
        return null;
      }
    },

    async addRecentProject(path) {
      if (!hasHost()) return;
      try {
        const list = await invoke<RecentProject[]>('add_recent_project', { path });
        if (Array.isArray(list)) set({ recentProjects: list });
      } catch (e) {
        console.error('Failed to add recent project:', e);
      }
    },

    async removeRecentProject(path) {
      if (!hasHost()) return;
      try {
        const list = await invoke<RecentProject[]>('remove_recent_project', { path });
        if (Array.isArray(list)) set({ recentProjects: list });
      } catch (e) {
        console.error('Failed to remove recent project:', e);
      }
    },

    async clearRecentProjects() {
      if (!hasHost()) return;
      try {
        await invoke('clear_recent_projects');
        set({ recentProjects: [] });
      } catch (e) {
        console.error('Failed to clear recent projects:', e);
      }
    },

    setCurrentProjectPath(currentProjectPath) {
      set({ currentProjectPath });
    },

    async loadFileTree(path) {
      if (!hasHost()) return;
      set({ fileTreeLoading: true });
      try {
        const tree = await invoke<FileNode[]>('read_directory', { path });
        set({ fileTree: Array.isArray(tree) ? tree : [], fileTreeLoading: false });
      } catch (e) {
        console.error('Failed to load file tree:', e);
        set({ fileTree: [], fileTreeLoading: false });
      }
    },

    async refreshFileTree() {
      const project = get().currentProjectPath;
      if (project !== null) await get().loadFileTree(project);
    },

    async openFile(path) {
      const project = get().currentProjectPath;
      if (!hasHost() || project === null) return;
      const id = tabIdFor(project, path);
      // An open tab is only shown again. (The check is on the tabs, not on the stored texts: a text stored for a
      // tab that is no longer open must not keep the file from opening.)
      if (get().openTabs.includes(id)) {
        set({ activeTab: id });
        return;
      }
      const tried = absolutePath(project, id);
      let text: string;
      try {
        text = await invoke<string>('read_file_content', { path: tried });
      } catch (first) {
        const own = path.replace(/\\/g, '/');
        if (own === tried) {
          console.error('Failed to open file:', first);
          return;
        }
        try {
          text = await invoke<string>('read_file_content', { path: own });
        } catch {
          console.error('Failed to open file:', first);
          return;
        }
      }
      set((s) => ({
        openFiles: new Map(s.openFiles).set(id, text),
        openTabs: s.openTabs.includes(id) ? s.openTabs : [...s.openTabs, id],
        activeTab: id,
      }));
    },

    openDiffTab(filePath, staged) {
      const id = diffTabId(filePath, staged);
      if (get().openTabs.includes(id)) {
        set({ activeTab: id });
        return;
      }
      set((s) => ({
        diffTabs: new Map(s.diffTabs).set(id, { filePath, staged }),
        openTabs: [...s.openTabs, id],
        activeTab: id,
      }));
    },

    closeFile(id) {
      set((s) => {
        const list = closeTab(s, id);
        return {
          ...list,
          ...marksOf(s, list.openTabs),
          openFiles: without(s.openFiles, (k) => k === id),
          diffTabs: without(s.diffTabs, (k) => k === id),
        };
      });
    },

    closeOtherFiles(id) {
      set((s) => {
        const text = s.openFiles.get(id);
        if (text === undefined) return { openFiles: new Map(), openTabs: [], activeTab: null, ...NO_MARKS };
        return { openFiles: new Map([[id, text]]), openTabs: [id], activeTab: id, ...marksOf(s, [id]) };
      });
    },

    closeAllFiles() {
      set({
        openFiles: new Map(),
        openTabs: [],
        diffTabs: new Map(),
        activeTab: null,
        pendingGoto: null,
        clipboard: null,
        ...NO_MARKS,
      });
    },

    closeFilesToRight(id) {
      set((s) => {
        const at = s.openTabs.indexOf(id);
        if (at < 0) return s;
        const kept = s.openTabs.slice(0, at + 1);
        return {
          openTabs: kept,
          openFiles: without(s.openFiles, (k) => !kept.includes(k)),
          activeTab: s.activeTab !== null && !kept.includes(s.activeTab) ? id : s.activeTab,
          ...marksOf(s, kept),
        };
      });
    },

    setActiveTab(activeTab) {
      set({ activeTab });
    },

    async saveFile(path, text, projectPath) {
      if (isStdlibPath(path) && useLayoutStore.getState().editorSettings.stdlibProtection) return false;
      const project = projectPath ?? get().currentProjectPath;
      if (!hasHost() || project === null) return false;
      const isOpenProject = () => get().currentProjectPath === project;
      // A deleted file is written again where it was, its folder too if that went with it.
      const recreating = isOpenProject() && get().deletedTabs.has(path);
      try {
        if (recreating && parentOf(path) !== '') {
          await invoke('create_directory', { path: absolutePath(project, parentOf(path)) }).catch(() => {});
        }
        await invoke('write_file_content', { path: absolutePath(project, path), content: text });
      } catch (e) {
        console.error('Failed to save file:', e);
        return false;
      }
      // Only a file that is still open keeps its saved text; a tab closed meanwhile leaves no entry behind.
      set((s) =>
        s.currentProjectPath === project && (s.openFiles.has(path) || s.openTabs.includes(path))
          ? { openFiles: new Map(s.openFiles).set(path, text), deletedTabs: withoutId(s.deletedTabs, path) }
          : s,
      );
      if (recreating && isOpenProject()) {
        if (isVx(path)) sourceNotifications.didCreateSource(path, text);
        await get().refreshFileTree();
      }
      return true;
    },

    getFileContent(id) {
      return get().openFiles.get(id);
    },

    updateFileContent(id, text) {
      // The file has this text on disk now, so a tab kept after a deletion names an existing file again.
      set((s) => ({ openFiles: new Map(s.openFiles).set(id, text), deletedTabs: withoutId(s.deletedTabs, id) }));
    },

    async reloadOpenFiles() {
      const project = get().currentProjectPath;
      if (!hasHost() || project === null) return;
      const changed = new Map<string, string>();
      const gone = new Set<string>();
      for (const [id, stored] of get().openFiles) {
        if (isDiffTab(id) || get().deletedTabs.has(id)) continue;
        try {
          const text = await invoke<string>('read_file_content', { path: absolutePath(project, id) });
          if (text !== stored) changed.set(id, text);
        } catch (e) {
          // Only a file that is gone closes its tab (or marks it deleted); one that cannot be read for another
          // reason keeps its last text, as reloadFile does.
          if (isNativeErrorAbout(e, 'fileMissing')) gone.add(id);
          else console.error(`Failed to reload ${id}:`, e);
        }
      }
      if (changed.size === 0 && gone.size === 0) return;
      for (const id of gone) tell({ kind: 'deleted', path: id });
      set((s) => {
        const openFiles = new Map(s.openFiles);
        for (const [id, text] of changed) if (openFiles.has(id)) openFiles.set(id, text);
        // A file gone whose entry has no tab is dropped as a tab that closes would be.
        const orphans = [...gone].filter((id) => !s.openTabs.includes(id));
        for (const id of orphans) openFiles.delete(id);
        return followDeletion({ ...s, openFiles }, (id) => gone.has(id), 'last');
      });
    },

    async reloadFile(path) {
      const project = get().currentProjectPath;
      if (!hasHost() || project === null || !get().openFiles.has(path) || get().deletedTabs.has(path)) return;
      try {
        const text = await invoke<string>('read_file_content', { path: absolutePath(project, path) });
        set((s) =>
          s.openFiles.has(path) && s.openFiles.get(path) !== text
            ? { openFiles: new Map(s.openFiles).set(path, text) }
            : s,
        );
      } catch (e) {
        // A file that is gone (a Git discard of a new file) is followed like a deletion; one that cannot be
        // read for another reason keeps its last text.
        if (isNativeErrorAbout(e, 'fileMissing') && get().currentProjectPath === project) applyDeletion(path, 'last');
      }
    },

    async createFile(path) {
      const project = get().currentProjectPath;
      if (!hasHost() || project === null) return false;
      try {
        await invoke('create_file', { path: absolutePath(project, path) });
      } catch (e) {
        console.error('Failed to create file:', e);
        return false;
      }
      if (isVx(path)) sourceNotifications.didCreateSource(path, '');
      await get().refreshFileTree();
      return true;
    },

    async createDirectory(path) {
      const project = get().currentProjectPath;
      if (!hasHost() || project === null) return false;
      try {
        await invoke('create_directory', { path: absolutePath(project, path) });
      } catch (e) {
        console.error('Failed to create directory:', e);
        return false;
      }
      await get().refreshFileTree();
      return true;
    },

    async deletePath(path) {
      const project = get().currentProjectPath;
      if (!hasHost() || project === null) return false;
      try {
        await get().deleteFiles(path, () => invoke('delete_path', { path: absolutePath(project, path) }));
      } catch (e) {
        console.error('Failed to delete path:', e);
        return false;
      }
      await get().refreshFileTree();
      return true;
    },

    async renamePath(oldPath, newPath) {
      const project = get().currentProjectPath;
      if (!hasHost() || project === null) return false;
      try {
        await get().moveFiles(oldPath, newPath, () =>
          invoke('rename_path', {
            oldPath: absolutePath(project, oldPath),
            newPath: absolutePath(project, newPath),
          }),
        );
      } catch (e) {
        console.error('Failed to rename path:', e);
        return false;
      }
      await get().refreshFileTree();
      return true;
    },

    copyToClipboard(path) {
      set({ clipboard: { path, mode: 'copy' } });
    },

    cutToClipboard(path) {
      set({ clipboard: { path, mode: 'cut' } });
    },

    async pasteFromClipboard(target) {
      const { currentProjectPath: project, clipboard, fileTree } = get();
      if (!hasHost() || project === null || clipboard === null) return false;
      const src = absolutePath(project, clipboard.path);
      const dest = joinRelative(target, baseName(clipboard.path));
      try {
        if (clipboard.mode === 'copy') {
          const folder = Array.isArray(findNode(fileTree, clipboard.path)?.children);
          await copyWithoutReplacing(project, src, dest, folder);
        } else {
          // A cut and paste is a move: the open tabs go with their files.
          await get().moveFiles(clipboard.path, dest, () =>
            invoke('rename_path', { oldPath: src, newPath: absolutePath(project, dest) }),
          );
        }
      } catch (e) {
        console.error('Failed to paste:', e);
        return false;
      }
      set({ clipboard: null });
      await get().refreshFileTree();
      return true;
    },

    setPendingGoto(pendingGoto) {
      set({ pendingGoto });
    },

    requestNewEntry(newEntryRequest) {
      set({ newEntryRequest });
    },

    setUnsavedTabs(ids) {
      const current = get().unsavedTabs;
      if (ids.size === current.size && [...ids].every((id) => current.has(id))) return;
      set({ unsavedTabs: new Set(ids) });
    },

    async moveFiles(from, to, run) {
      // A tab kept for a deleted file holds text found nowhere else; nothing may take its place.
      const blocked = get().openTabs.find((id) => get().deletedTabs.has(id) && isAtOrBelow(id, to));
      if (blocked !== undefined) throw `an open tab keeps the unsaved text of the deleted file ${blocked}`;
      await get().holdFiles(from, async () => {
        const project = get().currentProjectPath;
        await run();
        if (get().currentProjectPath !== project) return;
        tell({ kind: 'moved', from, to });
        set((s) => {
          const marks: TabMarks = {
            unsavedTabs: renameSet(s.unsavedTabs, from, to),
            deletedTabs: renameSet(s.deletedTabs, from, to),
          };
          return { ...renameTabs(s, from, to), openFiles: renameKeys(s.openFiles, from, to), ...marks };
        });
      });
    },

    async deleteFiles(path, run) {
      await get().holdFiles(path, async () => {
        const project = get().currentProjectPath;
        await run();
        if (get().currentProjectPath === project) applyDeletion(path, 'neighbour');
      });
    },

    async holdFiles(path, run) {
      tell({ kind: 'hold', path });
      try {
        return await run();
      } finally {
        tell({ kind: 'release', path });
      }
    },
  };
});

const NO_MARKS: TabMarks = { unsavedTabs: new Set(), deletedTabs: new Set() };

// A tab that the user would lose text with if it closed now.
export const hasUnsavedText = (id: string): boolean => isMarked(useProjectStore.getState(), id);

// The assistant's tools and prompt see the project through this view (they may not import this module).
provideOpenProject({
  projectPath: () => useProjectStore.getState().currentProjectPath,
  openFiles: () => useProjectStore.getState().openFiles,
  openTabs: () => useProjectStore.getState().openTabs,
  activeTab: () => useProjectStore.getState().activeTab,
  updateFileContent: (path, text) => useProjectStore.getState().updateFileContent(path, text),
  refreshFileTree: () => useProjectStore.getState().refreshFileTree(),
  moveFiles: (from, to, run) => useProjectStore.getState().moveFiles(from, to, run),
  deleteFiles: (path, run) => useProjectStore.getState().deleteFiles(path, run),
  holdFiles: (path, run) => useProjectStore.getState().holdFiles(path, run),
});

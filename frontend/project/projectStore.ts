// The open project, its recent-project list, the open files and the editor's pending cursor request.
import { create } from 'zustand';
import { hasHost, invoke } from '../shell/host';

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

export interface OpenFile {
  path: string;
  content: string;
}

export interface GotoRequest {
  line: number;
  col: number;
}

export interface ProjectState {
  currentProjectPath: string | null;
  activeTab: string | null;
  recentProjects: RecentProject[];
  pendingGoto: GotoRequest | null;
  fileTree: FileNode[];
  openFiles: OpenFile[];
  tabs: string[];
  fetchRecentProjects(): Promise<void>;
  openFolder(): Promise<string | null>;
  addRecentProject(path: string): Promise<void>;
  setCurrentProjectPath(path: string | null): void;
  loadFileTree(path: string): Promise<void>;
  closeAllFiles(): void;
  getFileContent(path: string): string | null;
  openFile(path: string): Promise<void>;
  setPendingGoto(request: GotoRequest | null): void;
}

// The project-relative form of a path: "\" becomes "/", and an absolute path inside the project loses its prefix.
export function projectRelative(projectPath: string, path: string): string {
  const normal = path.replace(/\\/g, '/');
  const root = projectPath.replace(/\\/g, '/').replace(/\/+$/, '');
  if (normal.startsWith(root + '/')) return normal.slice(root.length + 1);
  return normal;
}

export const useProjectStore = create<ProjectState>()((set, get) => ({
  currentProjectPath: null,
  activeTab: null,
  recentProjects: [],
  pendingGoto: null,
  fileTree: [],
  openFiles: [],
  tabs: [],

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
    try {
      const path = await invoke<string | null>('pick_folder');
      return typeof path === 'string' ? path : null;
    } catch (e) {
      console.error('Failed to pick folder:', e);
      return null;
    }
  },

  async addRecentProject(path) {
    try {
      const list = await invoke<RecentProject[]>('add_recent_project', { path });
      if (Array.isArray(list)) set({ recentProjects: list });
    } catch (e) {
      console.error('Failed to add recent project:', e);
    }
  },

  setCurrentProjectPath(path) {
    set({ currentProjectPath: path });
  },

  async loadFileTree(path) {
    try {
      const tree = await invoke<FileNode[]>('read_directory', { path });
      set({ fileTree: Array.isArray(tree) ? tree : [] });
    } catch (e) {
      console.error('Failed to load file tree:', e);
      set({ fileTree: [] });
    }
  },

  closeAllFiles() {
    set({ openFiles: [], tabs: [], activeTab: null, pendingGoto: null });
  },

  getFileContent(path) {
    return get().openFiles.find((f) => f.path === path)?.content ?? null;
  },

  async openFile(path) {
    const project = get().currentProjectPath;
    if (!project) return;
    const relative = projectRelative(project, path);
    if (get().tabs.includes(relative)) {
      set({ activeTab: relative });
      return;
    }
    let content: string;
    try {
      content = await invoke<string>('read_file_content', { path: `${project}/${relative}` });
    } catch {
      try {
        content = await invoke<string>('read_file_content', { path });
      } catch (e) {
        console.error('Failed to open file:', e);
        return;
      }
    }
    set((s) => ({
      openFiles: [...s.openFiles.filter((f) => f.path !== relative), { path: relative, content }],
      tabs: s.tabs.includes(relative) ? s.tabs : [...s.tabs, relative],
      activeTab: relative,
    }));
  },

  setPendingGoto(pendingGoto) {
    set({ pendingGoto });
  },
}));

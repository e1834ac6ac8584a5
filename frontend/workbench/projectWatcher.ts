// Watches the open project: a project opened while another project's state is loaded is reset first; a project
// whose state is not loaded yet is compiled.

export interface WatcherDeps {
  currentPath(): string | null;
  resetProjectState(): Promise<unknown>;
  isProjectResetting(): boolean;
  languageState(): { compiled: boolean; compiling: boolean };
  openProject(path: string): void;
}

export function createProjectWatcher(deps: WatcherDeps) {
  let lastProjectPath: string | null = null;
  let switching = false;

  return {
    lastProjectPath: () => lastProjectPath,
    // One run, for the path and the compiler readiness current when it starts.
    async run(path: string | null, wasmReady: boolean): Promise<void> {
      // A return to the welcome page keeps lastProjectPath: that project's state is still loaded.
      if (path === null) return;
      const isSwitch = lastProjectPath !== null && lastProjectPath !== path;
      const previous = lastProjectPath;
      lastProjectPath = path;
      if (switching && !isSwitch) return;
      if (isSwitch) {
        console.log('[App] 项目切换: ' + previous + ' → ' + path);
        switching = true;
        try {
          await deps.resetProjectState();
        } finally {
          switching = false;
        }
      }
      if (deps.currentPath() !== path) {
        console.log('[App] 项目路径已变更，跳过编译:', path);
        return;
      }
      const lang = deps.languageState();
      if (!deps.isProjectResetting() && wasmReady && !lang.compiled && !lang.compiling) deps.openProject(path);
    },
  };
}

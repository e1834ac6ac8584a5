// What other subsystems may see and do of the open project without importing the project subsystem (which
// itself reaches into some of them): its folder, the editor tabs with the texts the project store holds, and
// the two updates that keep tabs and tree in step with a change made elsewhere. The project store fills it in
// when it is made; until then it shows no project.

export interface OpenProjectView {
  // The project folder as an absolute path, or null when no project is open.
  projectPath(): string | null;
  // Project-relative path → the text last read from disk or saved (unsaved edits are not here).
  openFiles(): ReadonlyMap<string, string>;
  // Tab keys in tab order (file tabs are project-relative paths; diff tabs begin with "diff://").
  openTabs(): readonly string[];
  activeTab(): string | null;
  // Shows a new text in the open tab of that path; writes nothing to disk.
  updateFileContent(relativePath: string, text: string): void;
  refreshFileTree(): Promise<void>;
  // A change of files made with the native commands directly, so that the open tabs follow it: `run` makes it on
  // disk (its rejection is passed on); meanwhile nothing writes the files concerned. A moved file's tabs move
  // with it; a deleted one's close unless they hold unsaved text.
  moveFiles(from: string, to: string, run: () => Promise<unknown>): Promise<void>;
  deleteFiles(path: string, run: () => Promise<unknown>): Promise<void>;
  holdFiles<T>(path: string, run: () => Promise<T>): Promise<T>;
}

// What is seen while no project is open; spread it to provide a project that has only a folder.
export const NO_PROJECT: OpenProjectView = {
  projectPath: () => null,
  openFiles: () => new Map(),
  openTabs: () => [],
  activeTab: () => null,
  updateFileContent: () => {},
  refreshFileTree: async () => {},
  moveFiles: async (_from, _to, run) => void (await run()),
  deleteFiles: async (_path, run) => void (await run()),
  holdFiles: (_path, run) => run(),
};

let view: OpenProjectView = NO_PROJECT;

export function provideOpenProject(next: OpenProjectView): void {
  view = next;
}

export const openProject = (): OpenProjectView => view;

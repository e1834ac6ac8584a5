// What the project half calls of subsystems that are not built yet, each in one place so that the subsystem,
// once built, takes over here: the compiler worker's source notifications and the assistant's attached files.
import { create } from 'zustand';

// Fire-and-forget notes to the compiler worker when the file tree creates, deletes or renames a .vx file.
export const sourceNotifications = {
  didCreateSource(_path: string, _text: string): void {},
  didDeleteSource(_path: string): void {},
  didRenameSource(_oldPath: string, _newPath: string): void {},
};

// The files attached to the assistant's next prompt; a path ending in "/" stands for a whole folder.
export interface AttachedFilesState {
  attachedFiles: string[];
  addAttachedFile(path: string): void;
  clear(): void;
}

export const useAttachedFilesStore = create<AttachedFilesState>()((set) => ({
  attachedFiles: [],
  addAttachedFile: (path) =>
    set((s) => (s.attachedFiles.includes(path) ? s : { attachedFiles: [...s.attachedFiles, path] })),
  clear: () => set({ attachedFiles: [] }),
}));

// Notes to the compiler about .vx files that the file tree creates, deletes or renames. The project store sends
// them here and the editor, which owns the compiler worker, receives them: it installs its receiver at start,
// since the project store may not import the editor (the editor imports the project store).
export interface SourceNotifications {
  didCreateSource(path: string, text: string): void;
  didDeleteSource(path: string): void;
  didRenameSource(oldPath: string, newPath: string): void;
}

const nobody: SourceNotifications = {
  didCreateSource() {},
  didDeleteSource() {},
  didRenameSource() {},
};

let receiver: SourceNotifications = nobody;

export function setSourceNotificationReceiver(next: SourceNotifications): void {
  receiver = next;
}

export const sourceNotifications: SourceNotifications = {
  didCreateSource: (path, text) => receiver.didCreateSource(path, text),
  didDeleteSource: (path) => receiver.didDeleteSource(path),
  didRenameSource: (oldPath, newPath) => receiver.didRenameSource(oldPath, newPath),
};

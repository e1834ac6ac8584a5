// Notes to the compiler about .vx files that the file tree creates. The project store sends them here and the
// editor, which owns the compiler worker, receives them: it installs its receiver at start, since the project
// store may not import the editor (the editor imports the project store). Moves and deletions reach the compiler
// through the project store's onFileChange.
export interface SourceNotifications {
  didCreateSource(path: string, text: string): void;
}

const nobody: SourceNotifications = {
  didCreateSource() {},
};

let receiver: SourceNotifications = nobody;

export function setSourceNotificationReceiver(next: SourceNotifications): void {
  receiver = next;
}

export const sourceNotifications: SourceNotifications = {
  didCreateSource: (path, text) => receiver.didCreateSource(path, text),
};

// What the project half calls of subsystems that are not built yet, each in one place so that the subsystem,
// once built, takes over here: the compiler worker's source notifications.

// Fire-and-forget notes to the compiler worker when the file tree creates, deletes or renames a .vx file.
export const sourceNotifications = {
  didCreateSource(_path: string, _text: string): void {},
  didDeleteSource(_path: string): void {},
  didRenameSource(_oldPath: string, _newPath: string): void {},
};

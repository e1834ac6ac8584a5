// The project's standard library: the folder `基本库` at the project's root and everything below it. Its files
// are read-only in the editor and its diagnostics hidden while the user's settings say so.
export const STDLIB_FOLDER = '基本库';

export function isStdlibPath(relative: string): boolean {
  return (
    relative === STDLIB_FOLDER || relative.startsWith(`${STDLIB_FOLDER}/`) || relative.startsWith(`${STDLIB_FOLDER}\\`)
  );
}

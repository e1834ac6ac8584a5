// Git names files relative to the repository's working folder (`RepoInfo.root`), which may lie above the project
// folder; the project's tabs and the native file commands name them relative to the project folder or absolutely.
// Every page use of a Git path goes through these two.

// A path of plain "/" steps: no empty, "." or ".." step and no "\" (on Linux a "\" belongs to the name, so a
// path written with Windows separators is refused rather than guessed at).
function plainSteps(path: string): boolean {
  if (path === '' || path.includes('\\') || path.includes('\0')) return false;
  return path.split('/').every((step) => step !== '' && step !== '.' && step !== '..');
}

const withoutTrailingSlash = (folder: string) => (folder.length > 1 ? folder.replace(/\/+$/, '') : folder);

// An absolute folder of plain steps, without its trailing "/"; null otherwise.
function absoluteFolder(folder: string): string | null {
  if (!folder.startsWith('/')) return null;
  const trimmed = withoutTrailingSlash(folder);
  if (trimmed === '/') return trimmed;
  return plainSteps(trimmed.slice(1)) ? trimmed : null;
}

// The absolute path of the file a Git path names, or null when the two cannot be joined safely.
export function gitAbsolutePath(root: string, gitPath: string): string | null {
  const folder = absoluteFolder(root);
  if (folder === null || !plainSteps(gitPath)) return null;
  return folder === '/' ? `/${gitPath}` : `${folder}/${gitPath}`;
}

// The project-relative path (a tab id) of the file a Git path names, or null when it lies outside the project
// folder or cannot be joined.
export function gitPathInProject(root: string, projectPath: string, gitPath: string): string | null {
  const absolute = gitAbsolutePath(root, gitPath);
  const project = absoluteFolder(projectPath);
  if (absolute === null || project === null) return null;
  const prefix = project === '/' ? '/' : `${project}/`;
  return absolute.startsWith(prefix) ? absolute.slice(prefix.length) : null;
}

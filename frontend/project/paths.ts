// Project-relative paths, tab ids and the absolute paths sent to the native side.

// A file tab's id is the file's project-relative path with "/"; a diff tab's id names its side and that path.
export const DIFF_PREFIX = 'diff://';

export function diffTabId(filePath: string, staged: boolean): string {
  return `${DIFF_PREFIX}${staged ? 'staged' : 'working'}/${filePath}`;
}

export function isDiffTab(id: string): boolean {
  return id.startsWith(DIFF_PREFIX);
}

// The file a tab shows: a file tab's id, or the path in a diff tab's id.
export function tabFilePath(id: string): string {
  const m = /^diff:\/\/(?:staged|working)\/(.*)$/s.exec(id);
  return m ? m[1] : id;
}

const slashes = (text: string) => text.replace(/\\/g, '/');

// The native commands take project folder + "/" + relative path, every "\" of the whole text made "/".
export function absolutePath(projectPath: string, relative: string): string {
  return slashes(`${projectPath}/${relative}`);
}

// The tab id of a relative or absolute path: an absolute path inside the project (letter case counts) loses the
// project prefix, and no id starts with "/".
export function tabIdFor(projectPath: string, path: string): string {
  let id = slashes(path);
  const root = slashes(projectPath).replace(/\/$/, '') + '/';
  if (id.startsWith(root)) id = id.slice(root.length);
  return id.replace(/^\/+/, '');
}

// True for `path` itself and for every path below it.
export function isAtOrBelow(id: string, path: string): boolean {
  return id === path || id.startsWith(`${path}/`);
}

// The folder part of an id ("" at the top level) and its last segment.
export function parentOf(id: string): string {
  const i = id.lastIndexOf('/');
  return i < 0 ? '' : id.slice(0, i);
}

export function baseName(id: string): string {
  return id.slice(id.lastIndexOf('/') + 1);
}

export function joinRelative(parent: string, name: string): string {
  return parent ? `${parent}/${name}` : name;
}

// The part of a name before its extension: up to the last "." unless that "." starts the name (".env").
export function stemLength(name: string): number {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? dot : name.length;
}

// The n-th name for a copy beside an entry of the same name: "a 副本.vx", "a 副本 2.vx", …
export function copyName(name: string, n: number): string {
  const stem = stemLength(name);
  const suffix = n === 1 ? ' 副本' : ` 副本 ${n}`;
  return name.slice(0, stem) + suffix + name.slice(stem);
}

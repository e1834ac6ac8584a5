// Records as the native Git commands answer them, for the Git tests.
import type { FileStatus, RemoteInfo } from './records';

export const change = (path: string, status: string, staged: boolean, additions = 1, deletions = 0): FileStatus => ({
  path,
  status,
  staged,
  old_path: null,
  additions,
  deletions,
});

export const remotesNamed = (...names: string[]): RemoteInfo[] =>
  names.map((name) => ({ name, url: `https://example.org/${name}.git` }));

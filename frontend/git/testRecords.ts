// Records as the native Git commands answer them, for the Git tests.
import type { CommitInfo, FileStatus, RemoteInfo } from './records';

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

// A log entry named by its message, with its node column and its segments as [from, to, colour].
export const commit = (
  name: string,
  col: number,
  lines: Array<[number, number, number]>,
  more: Partial<CommitInfo> = {},
): CommitInfo => ({
  id: name.padEnd(40, '0'),
  short_id: name.padEnd(7, '0').slice(0, 7),
  message: name,
  author: '测试者',
  email: 'tester@example.org',
  timestamp: 0,
  date: '2024-01-01 08:00',
  parents: [],
  graph_col: col,
  graph_lines: lines.map(([from_col, to_col, color_idx]) => ({ from_col, to_col, color_idx })),
  refs: [],
  ...more,
});

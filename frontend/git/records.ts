// The records the native Git commands answer, as their JSON arrives (snake_case members).

export interface RepoInfo {
  is_repo: boolean;
  branch: string | null;
  ahead: number;
  behind: number;
  // The working folder Git's file paths are relative to (the project folder or one above it); null for no
  // repository.
  root: string | null;
}

export interface FileStatus {
  path: string;
  status: string; // "added", "modified", "deleted", "untracked", "conflicted"
  staged: boolean;
  old_path: string | null;
  additions: number;
  deletions: number;
  // Present when the file's name is not UTF-8: `path` shows it with U+FFFD in place of those bytes and so names
  // no file (or another one); nothing may act on the record by its path.
  inexact_path?: true;
}

export interface BranchInfo {
  name: string;
  is_current: boolean;
  is_remote: boolean;
  upstream: string | null;
}

export interface RemoteInfo {
  name: string;
  url: string;
}

export interface GraphLine {
  from_col: number;
  to_col: number;
  color_idx: number;
}

export interface CommitInfo {
  id: string;
  short_id: string;
  message: string;
  author: string;
  email: string;
  timestamp: number;
  date: string;
  parents: string[];
  graph_col: number;
  graph_lines: GraphLine[];
  refs: string[];
}

export interface CommitFile {
  path: string;
  status: string; // "added", "deleted", "modified"
  old_path: string | null;
  additions: number;
  deletions: number;
}

export interface CommitDetail {
  id: string;
  short_id: string;
  message: string;
  author: string;
  email: string;
  date: string;
  files: CommitFile[];
}

export interface DiffLine {
  origin: string; // "+", "-" or " "
  content: string;
  old_lineno: number | null;
  new_lineno: number | null;
}

export interface DiffHunk {
  header: string;
  lines: DiffLine[];
}

export interface FileDiff {
  file_path: string;
  hunks: DiffHunk[];
}

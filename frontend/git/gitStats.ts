// The statistics section's figures, from every change record (a file staged and modified counts twice), the log
// and the branches.
import type { BranchInfo, CommitInfo, FileStatus } from './records';

export interface GitStats {
  additions: number;
  deletions: number;
  // Records per status word, in the order the words first occur.
  byStatus: Array<[string, number]>;
  commits: number;
  localBranches: number;
  remoteBranches: number;
}

export function gitStats(records: readonly FileStatus[], log: readonly CommitInfo[], branches: readonly BranchInfo[]) {
  const counts = new Map<string, number>();
  let additions = 0;
  let deletions = 0;
  for (const r of records) {
    additions += r.additions;
    deletions += r.deletions;
    counts.set(r.status, (counts.get(r.status) ?? 0) + 1);
  }
  const remoteBranches = branches.filter((b) => b.is_remote).length;
  return {
    additions,
    deletions,
    byStatus: [...counts],
    commits: log.length,
    localBranches: branches.length - remoteBranches,
    remoteBranches,
  } satisfies GitStats;
}

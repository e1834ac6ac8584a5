// Which file diff the diff view shows, and its line counts.
import type { DiffAnswer, FileDiff } from '../git/gitStore';

export interface DiffRequest {
  path: string;
  filePath: string;
  staged: boolean;
}

// Only an answer to this very request counts (another file's or side's diff, or a failed fetch, shows nothing);
// in it, the entry of the file, else the first entry.
export function shownFileDiff(
  results: readonly FileDiff[],
  answer: DiffAnswer | null,
  asked: DiffRequest,
): FileDiff | null {
  if (!answer?.ok || answer.path !== asked.path || answer.filePath !== asked.filePath) return null;
  if (answer.staged !== asked.staged) return null;
  return results.find((d) => d.file_path === asked.filePath) ?? results[0] ?? null;
}

export function countChanges(diff: FileDiff | null): { additions: number; deletions: number } {
  let additions = 0;
  let deletions = 0;
  for (const hunk of diff?.hunks ?? []) {
    for (const line of hunk.lines) {
      if (line.origin === '+') additions++;
      else if (line.origin === '-') deletions++;
    }
  }
  return { additions, deletions };
}

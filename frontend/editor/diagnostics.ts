// The diagnostics map of the language store: per file, with its counts, and without the standard library's
// findings while the user hides them.
import { isStdlibPath } from '../base/stdlibPaths';
import { isAtOrBelow, renamedId } from '../project/projectStore';
import type { DiagnosticRecord } from './compilerRecords';

// Project-relative path → that file's diagnostics; a file without any has no entry.
export type DiagnosticsMap = Record<string, DiagnosticRecord[]>;

export function filterStdlibDiagnostics(records: DiagnosticRecord[], hideStdlib: boolean): DiagnosticRecord[] {
  return hideStdlib ? records.filter((d) => !isStdlibPath(d.uri)) : records;
}

export function countLevels(map: DiagnosticsMap): { errorCount: number; warningCount: number } {
  let errorCount = 0;
  let warningCount = 0;
  for (const list of Object.values(map)) {
    for (const d of list) {
      if (d.level === 'error') errorCount++;
      else if (d.level === 'warning') warningCount++;
    }
  }
  return { errorCount, warningCount };
}

// The records grouped by their `uri`, in the order of the records.
export function groupByFile(records: DiagnosticRecord[]): DiagnosticsMap {
  const map: DiagnosticsMap = {};
  for (const d of records) (map[d.uri] ??= []).push(d);
  return map;
}

// `map` after the file or folder `from` moved to `to`: its files' findings move along, under their new path.
export function withMovedDiagnostics(map: DiagnosticsMap, from: string, to: string): DiagnosticsMap {
  const next: DiagnosticsMap = {};
  for (const [path, records] of Object.entries(map)) {
    const moved = renamedId(path, from, to);
    next[moved] = moved === path ? records : records.map((d) => ({ ...d, uri: moved }));
  }
  return next;
}

// `map` without the findings of the files at or below `path`.
export function withoutDiagnosticsAt(map: DiagnosticsMap, path: string): DiagnosticsMap {
  return Object.fromEntries(Object.entries(map).filter(([file]) => !isAtOrBelow(file, path)));
}

// `map` with the file's entry replaced by `records`, or removed when there are none.
export function withFileDiagnostics(map: DiagnosticsMap, path: string, records: DiagnosticRecord[]): DiagnosticsMap {
  const next = { ...map };
  if (records.length > 0) next[path] = records;
  else delete next[path];
  return next;
}

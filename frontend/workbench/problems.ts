import type { DiagnosticRecord } from '../editor/vexorinStore';

export interface ProblemItem {
  message: string;
  level: DiagnosticRecord['level'];
  line: number;
  col: number;
}

export interface ProblemGroup {
  file: string;
  items: ProblemItem[];
}

// The diagnostics grouped by file for the problems list: debug entries dropped, positions from 1, the active
// file first and the rest by path.
export function groupProblems(
  diagnostics: Record<string, DiagnosticRecord[]>,
  activeTab: string | null,
): ProblemGroup[] {
  const groups: ProblemGroup[] = [];
  for (const [file, list] of Object.entries(diagnostics)) {
    const items = (list ?? [])
      .filter((d) => d.level !== 'debug')
      .map((d) => ({ message: d.message, level: d.level, line: d.startLine + 1, col: d.startCol + 1 }));
    if (items.length > 0) groups.push({ file, items });
  }
  return groups.sort((a, b) => {
    if (a.file === activeTab) return b.file === activeTab ? 0 : -1;
    if (b.file === activeTab) return 1;
    return a.file.localeCompare(b.file);
  });
}

// Diagnostics of the file an editor shows, as markers on its model. `toMarkers` is the pure conversion;
// `DiagnosticMarkerSync` keeps one editor's markers in step with the language store. The editor fills in the
// `MarkerSink` (setting and clearing the markers of an owner on a model) and the `MarkerModel` it reads.
import { utf16Column } from '../base/textColumns';
import { useVexorinStore } from './vexorinStore';
import type { DiagnosticRecord } from './compilerRecords';

// The owner under which these markers are set: the language's id.
export const MARKER_OWNER = 'vexorin';

export type MarkerSeverity = 'error' | 'warning' | 'info' | 'hint';

// 1-based lines and columns, as the editor counts them; the end column is exclusive.
export interface MarkerRecord {
  severity: MarkerSeverity;
  message: string;
  startLineNumber: number;
  startColumn: number;
  endLineNumber: number;
  endColumn: number;
}

// What the conversion needs of an editor model (line numbers from 1).
export interface MarkerModel {
  getLineCount(): number;
  getLineLength(lineNumber: number): number;
  getLineContent(lineNumber: number): string;
}

export interface MarkerSink {
  // Replaces every marker of `owner` on `model`; an empty list clears them.
  setMarkers(model: MarkerModel, owner: string, markers: MarkerRecord[]): void;
}

const SEVERITIES: Record<string, MarkerSeverity> = { error: 'error', warning: 'warning', info: 'info' };

// Debug records and records whose start line lies outside the model are left out. An empty range inside a line
// covers the one character at its position; one at the end of a line or on an empty line has nothing to cover
// and is left out. The compiler's columns count code points; the markers' count UTF-16 units.
export function toMarkers(records: readonly DiagnosticRecord[], model: MarkerModel): MarkerRecord[] {
  const lineCount = model.getLineCount();
  const markers: MarkerRecord[] = [];
  for (const d of records) {
    if (d.level === 'debug') continue;
    const startLineNumber = d.startLine + 1;
    const endLineNumber = d.endLine + 1;
    if (startLineNumber < 1 || startLineNumber > lineCount) continue;
    const lineText = (line: number) => (line <= lineCount ? model.getLineContent(line) : '');
    const startColumn = utf16Column(lineText(startLineNumber), d.startCol) + 1;
    let endColumn = utf16Column(lineText(endLineNumber), d.endCol) + 1;
    if (startLineNumber === endLineNumber && startColumn >= endColumn) {
      const nextCharacter = utf16Column(lineText(startLineNumber), d.startCol + 1) + 1;
      endColumn = Math.min(nextCharacter, model.getLineLength(startLineNumber) + 1);
      if (startColumn >= endColumn) continue;
    }
    markers.push({
      severity: SEVERITIES[d.level] ?? 'hint',
      message: d.message,
      startLineNumber,
      startColumn,
      endLineNumber,
      endColumn,
    });
  }
  return markers;
}

export interface VersionedDiagnostics {
  diagnostics: readonly DiagnosticRecord[];
  version: number;
}

export class DiagnosticMarkerSync {
  private lastVersion = -1;
  private readonly unsubscribe: () => void;

  // `getDiagnostics` answers the shown file's diagnostics and the store's version; the editor passes one that
  // reads `getDiagnosticsForFile` of its current file and `diagnosticsVersion`.
  constructor(
    private fileName: string,
    private readonly getDiagnostics: () => VersionedDiagnostics,
    private model: MarkerModel | null,
    private readonly sink: MarkerSink,
  ) {
    this.refresh();
    this.unsubscribe = useVexorinStore.subscribe((state) => {
      if (state.diagnosticsVersion !== this.lastVersion) this.refresh();
    });
  }

  refresh(): void {
    if (!this.model || !this.fileName) return;
    const { diagnostics, version } = this.getDiagnostics();
    this.lastVersion = version;
    this.sink.setMarkers(this.model, MARKER_OWNER, diagnostics.length ? toMarkers(diagnostics, this.model) : []);
  }

  // The editor shows another file: the old model's markers go before the new file's are shown.
  updateFile(fileName: string, model: MarkerModel | null): void {
    this.clear();
    this.fileName = fileName;
    this.model = model;
    this.lastVersion = -1;
    this.refresh();
  }

  destroy(): void {
    this.unsubscribe();
    this.clear();
  }

  private clear(): void {
    if (this.model) this.sink.setMarkers(this.model, MARKER_OWNER, []);
  }
}

import { afterEach, describe, expect, test } from 'vitest';
import { DiagnosticMarkerSync, toMarkers, type MarkerModel, type MarkerRecord } from './diagnosticMarkers';
import { useVexorinStore } from './vexorinStore';
import type { DiagnosticRecord } from './compilerRecords';

// A model of the given lines.
const model = (...lines: string[]): MarkerModel => ({
  getLineCount: () => lines.length,
  getLineLength: (n) => lines[n - 1].length,
  getLineContent: (n) => lines[n - 1],
});
const at = (
  startLine: number,
  startCol: number,
  endLine: number,
  endCol: number,
  level: DiagnosticRecord['level'] = 'error',
): DiagnosticRecord => ({ uri: 'a.vx', startLine, startCol, endLine, endCol, message: 'm', level, key: 'k' });
const range = (m: MarkerRecord) => [m.startLineNumber, m.startColumn, m.endLineNumber, m.endColumn];

describe('diagnostics as markers', () => {
  const doc = model('类 甲', '', '\t变量 乙', '😀 𠀀乙');
  test.each([
    ['a range within a line', at(0, 2, 0, 3), [1, 3, 1, 4]],
    ['a range over lines', at(0, 2, 2, 1), [1, 3, 3, 2]],
    ['an empty range inside a line covers one character', at(2, 1, 2, 1), [3, 2, 3, 3]],
    ['a reversed range on one line covers one character', at(0, 2, 0, 1), [1, 3, 1, 4]],
    ['an empty range at the end of a line', at(0, 3, 0, 3), null],
    ['an empty range on an empty line', at(1, 0, 1, 0), null],
    ['columns after astral characters count UTF-16 units', at(3, 3, 3, 4), [4, 6, 4, 7]],
    ['an empty range covers a whole astral character', at(3, 2, 3, 2), [4, 4, 4, 6]],
    ['a start line beyond the model', at(4, 0, 4, 1), null],
    ['a start line before the model', at(-1, 0, 0, 1), null],
    ['a debug record', at(0, 0, 0, 1, 'debug'), null],
  ])('%s', (_name, record, expected) => {
    const markers = toMarkers([record], doc);
    expect(markers.length ? range(markers[0]) : null).toEqual(expected);
  });

  test('levels become severities; the order and messages are kept', () => {
    const records: DiagnosticRecord[] = (['error', 'warning', 'info', 'debug'] as const).map((level) => ({
      ...at(0, 0, 0, 1, level),
      message: level,
    }));
    records.push({ ...at(0, 0, 0, 1), level: 'other' as never, message: 'other' });
    expect(toMarkers(records, doc).map((m) => [m.severity, m.message])).toEqual([
      ['error', 'error'],
      ['warning', 'warning'],
      ['info', 'info'],
      ['hint', 'other'],
    ]);
  });
});

describe('marker sync', () => {
  afterEach(() => useVexorinStore.setState({ diagnostics: {}, diagnosticsVersion: 0 }));
  const sink = () => {
    const log: Array<[MarkerModel, string, number]> = [];
    return {
      log,
      setMarkers: (m: MarkerModel, owner: string, markers: MarkerRecord[]) => log.push([m, owner, markers.length]),
    };
  };
  const fromStore = (file: () => string) => () => ({
    diagnostics: useVexorinStore.getState().getDiagnosticsForFile(file()),
    version: useVexorinStore.getState().diagnosticsVersion,
  });

  test('shows the file’s diagnostics at once and again whenever the version moves', () => {
    const out = sink();
    const a = model('类 甲');
    useVexorinStore.setState({ diagnostics: { 'a.vx': [at(0, 0, 0, 1)] }, diagnosticsVersion: 1 });
    const sync = new DiagnosticMarkerSync(
      'a.vx',
      fromStore(() => 'a.vx'),
      a,
      out,
    );
    expect(out.log).toEqual([[a, 'vexorin', 1]]);
    useVexorinStore.setState({ ready: true });
    expect(out.log).toHaveLength(1);
    useVexorinStore.setState({ diagnostics: { 'a.vx': [at(0, 0, 0, 1), at(0, 1, 0, 2)] }, diagnosticsVersion: 2 });
    expect(out.log.at(-1)).toEqual([a, 'vexorin', 2]);
    sync.destroy();
    expect(out.log.at(-1)).toEqual([a, 'vexorin', 0]);
    useVexorinStore.setState({ diagnosticsVersion: 3 });
    expect(out.log).toHaveLength(3);
  });

  test('another file: the old model is cleared before the new file’s markers are shown', () => {
    const out = sink();
    const a = model('类 甲');
    const b = model('类 乙');
    let file = 'a.vx';
    useVexorinStore.setState({ diagnostics: { 'a.vx': [at(0, 0, 0, 1)], 'b.vx': [at(0, 2, 0, 3)] } });
    const sync = new DiagnosticMarkerSync(
      file,
      fromStore(() => file),
      a,
      out,
    );
    file = 'b.vx';
    sync.updateFile(file, b);
    expect(out.log).toEqual([
      [a, 'vexorin', 1],
      [a, 'vexorin', 0],
      [b, 'vexorin', 1],
    ]);
    sync.destroy();
  });
});

import { describe, expect, test } from 'vitest';
import type { DiagnosticRecord } from '../editor/vexorinStore';
import { languageDisplayName, useCursorStore } from '../base/cursorStore';
import { convertElements, scanScriptOutline } from './outline';
import { groupProblems } from './problems';
import { cursorText } from './StatusBar';

const diag = (uri: string, level: DiagnosticRecord['level'], startLine = 0, startCol = 0): DiagnosticRecord => ({
  uri,
  level,
  startLine,
  startCol,
  endLine: startLine,
  endCol: startCol + 1,
  message: `${level} in ${uri}`,
  key: 'k',
});

describe('problems grouping', () => {
  test('active file first, the rest by path; debug-only files dropped; positions from 1', () => {
    const groups = groupProblems(
      {
        'src/b.vx': [diag('src/b.vx', 'warning', 4, 2)],
        'src/a.vx': [diag('src/a.vx', 'error'), diag('src/a.vx', 'debug')],
        'only-debug.vx': [diag('only-debug.vx', 'debug')],
        'main.vx': [diag('main.vx', 'info', 9, 0)],
      },
      'src/b.vx',
    );
    expect(groups.map((g) => g.file)).toEqual(['src/b.vx', 'main.vx', 'src/a.vx']);
    expect(groups[0].items).toEqual([{ message: 'warning in src/b.vx', level: 'warning', line: 5, col: 3 }]);
    expect(groups[2].items).toHaveLength(1);
  });

  test('no active tab: by path only; nothing left gives no groups', () => {
    expect(
      groupProblems({ 'b.vx': [diag('b.vx', 'error')], 'a.vx': [diag('a.vx', 'error')] }, null).map((g) => g.file),
    ).toEqual(['a.vx', 'b.vx']);
    expect(groupProblems({ 'x.vx': [diag('x.vx', 'debug')] }, 'x.vx')).toEqual([]);
  });
});

describe('status bar', () => {
  test.each([
    ['src/main.vx', 'Vexorin'],
    ['README.MD', 'Markdown'],
    ['Makefile', '纯文本'],
    ['.gitignore', 'Git Ignore'],
    ['a.b/c', '纯文本'],
    ['diff://staged/src/app.tsx', 'TypeScript React'],
    ['', ''],
    [null, ''],
  ])('%s is %s', (path, name) => {
    expect(languageDisplayName(path)).toBe(name);
  });

  test('the cursor text shows the selection only when there is one', () => {
    useCursorStore.getState().setCursorPosition(12, 5);
    const s = useCursorStore.getState();
    expect(cursorText(s.cursorLine, s.cursorColumn, s.selectionLength)).toBe('行 12, 列 5');
    useCursorStore.getState().setSelectionLength(3);
    expect(cursorText(12, 5, useCursorStore.getState().selectionLength)).toBe('行 12, 列 5 (3 已选)');
  });
});

describe('outline', () => {
  test.each([
    ['a.ts', '  function indented() {}', []],
    ['a.ts', 'export async function load() {', [['fn-0', 'load()', 'function']]],
    ['a.ts', 'export const handler = async (req) => {', [['fn-0', 'handler()', 'function']]],
    ['a.ts', 'const LIMIT = 5;', []],
    ['a.ts', 'export default function main() {}', []],
    ['a.ts', 'function 启动() {}', []],
    [
      'a.tsx',
      'export class Box {}\nexport interface P {}\ntype T = 1;',
      [
        ['cls-0', 'Box', 'class'],
        ['iface-1', 'P', 'interface'],
        ['type-2', 'T', 'type'],
      ],
    ],
    ['a.rs', 'pub async fn run() {}', [['fn-0', 'run()', 'function']]],
    ['a.rs', 'impl Display for Foo {', [['impl-0', 'impl Display', 'interface']]],
    ['a.rs', 'pub(crate) fn hidden() {}', []],
    ['a.rs', 'pub struct Point {', [['struct-0', 'Point', 'class']]],
    ['a.py', 'def f():', []],
  ])('%s: %j', (path, text, expected) => {
    expect(scanScriptOutline(text, path).map((i) => [i.id, i.label, i.kind])).toEqual(expected);
  });

  test('compiler elements keep their order, ids and 1-based positions', () => {
    const range = (startLine: number, startCol: number) => ({
      startLine,
      startCol,
      endLine: startLine,
      endCol: startCol + 2,
    });
    const el = (kind: number, name: string, line: number, col: number) => ({
      kind,
      name,
      detail: '',
      range: range(line, 0),
      identifierRange: range(line, col),
    });
    const nodes = [
      {
        element: el(1, '窗口', 0, 3),
        children: [
          { element: el(3, '启动', 1, 5), children: [] },
          { element: el(7, '点击', 2, 5), children: [] },
        ],
      },
      { element: el(0, '计数', 9, 1), children: [] },
    ];
    const items = convertElements(nodes);
    expect(items).toEqual([
      {
        id: 'voxc-0-3-0',
        label: '窗口',
        kind: 'class',
        line: 1,
        col: 4,
        children: [
          { id: 'voxc-1-5-0', label: '启动()', kind: 'method', line: 2, col: 6 },
          { id: 'voxc-2-5-1', label: '点击', kind: 'event', line: 3, col: 6 },
        ],
      },
      { id: 'voxc-9-1-1', label: '计数', kind: 'variable', line: 10, col: 2 },
    ]);
    // The same elements give the same items; an element at another place among its siblings gets a new one.
    expect(convertElements(nodes)[0]).toBe(items[0]);
    const moved = convertElements([nodes[1], nodes[0]]);
    expect(moved.map((i) => i.id)).toEqual(['voxc-9-1-0', 'voxc-0-3-1']);
    expect(moved[1].children?.[0]).toBe(items[0].children?.[0]);
  });
});

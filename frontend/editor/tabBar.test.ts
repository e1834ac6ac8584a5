import { describe, expect, test } from 'vitest';
import { copiedPath, fileColor, symbolChain, tabMenuItems, tabTitle } from './tabBar';
import type { ElementNode } from './compilerRecords';

describe('the tab menu', () => {
  const enabled = (tabs: string[], id: string) =>
    Object.fromEntries(tabMenuItems(tabs, id).map((item) => [item.id, !item.disabled]));

  test.each<[string, string[], string, Record<string, boolean>]>([
    ['the only tab', ['a.vx'], 'a.vx', { closeOthers: false, closeToRight: false }],
    ['the first of two', ['a.vx', 'b.vx'], 'a.vx', { closeOthers: true, closeToRight: true }],
    ['the last of two', ['a.vx', 'b.vx'], 'b.vx', { closeOthers: true, closeToRight: false }],
    [
      'a diff tab in the middle',
      ['a.vx', 'diff://working/a.vx', 'b.md'],
      'diff://working/a.vx',
      { closeToRight: true },
    ],
  ])('%s', (_name, tabs, id, expected) => {
    const got = enabled(tabs, id);
    expect(got).toMatchObject({ close: true, closeAll: true, copyPath: true, copyRelativePath: true, ...expected });
  });

  test('entries, shortcut and dividers in order', () => {
    const items = tabMenuItems(['a'], 'a', 'Ctrl+W');
    expect(items.map((i) => i.label)).toEqual([
      '关闭',
      '关闭其他',
      '关闭右侧',
      '关闭全部',
      '复制完整路径',
      '复制相对路径',
    ]);
    expect(items[0].shortcut).toBe('Ctrl+W');
    expect(items.filter((i) => i.dividerAfter).map((i) => i.id)).toEqual(['closeToRight', 'closeAll']);
  });

  // The project /r/app in the repository /r.
  const changed = (gitPath: string) => ({
    inProject: gitPath.startsWith('app/') ? gitPath.slice(4) : null,
    absolute: `/r/${gitPath}`,
  });
  test.each<[string, 'copyPath' | 'copyRelativePath', string | null, string | null]>([
    ['src/a.vx', 'copyPath', '/home/u/项目', '/home/u/项目/src/a.vx'],
    ['src/a.vx', 'copyRelativePath', '/home/u/项目', 'src/a.vx'],
    ['src/a.vx', 'copyPath', null, null],
    ['src/a.vx', 'copyRelativePath', null, 'src/a.vx'],
    // A diff tab copies its file's path, not the tab id; Git's path is placed through the repository's root.
    ['diff://staged/app/src/a.vx', 'copyPath', '/r/app', '/r/app/src/a.vx'],
    ['diff://working/app/src/a.vx', 'copyRelativePath', '/r/app', 'src/a.vx'],
    ['diff://working/lib/b.vx', 'copyRelativePath', '/r/app', 'lib/b.vx'],
  ])('%s %s with project %s', (id, action, project, expected) => {
    expect(copiedPath(action, id, project, changed)).toBe(expected);
  });
});

test.each([
  ['src/deep/a.vx', 'a.vx', '#858585'],
  ['diff://working/src/a.vx', 'a.vx', '#858585'],
  ['diff://staged/top.md', 'top.md', '#519aba'],
  ['web/App.tsx', 'App.tsx', '#61dafb'],
  ['web/main.ts', 'main.ts', '#3178c6'],
  ['package.json', 'package.json', '#cb8c15'],
  ['style.scss', 'style.scss', '#563d7c'],
])('%s is titled %s with the dot %s', (id, title, color) => {
  expect(tabTitle(id)).toBe(title);
  expect(fileColor(id)).toBe(color);
});

describe('the symbol chain at the cursor', () => {
  const node = (name: string, kind: number, r: [number, number, number, number], children: ElementNode[] = []) => ({
    element: {
      kind,
      name,
      detail: '',
      range: { startLine: r[0], startCol: r[1], endLine: r[2], endCol: r[3] },
      identifierRange: { startLine: r[0], startCol: r[1], endLine: r[0], endCol: r[1] },
    },
    children,
  });
  // 类 计数器 (lines 1–9) with 变量 计数 (line 2) and 方法 加一 (lines 4–7, from column 1 to column 7).
  const outline = [
    node('计数器', 1, [1, 0, 9, 2], [node('计数', 2, [2, 1, 2, 12]), node('加一', 3, [4, 1, 7, 7])]),
    node('其他', 1, [11, 0, 13, 2]),
  ];
  const names = (line: number, col: number) => symbolChain(outline, line, col).map((s) => `${s.name}:${s.kind}`);

  test.each<[number, number, string[]]>([
    [5, 4, ['计数器:1', '加一:3']],
    [4, 1, ['计数器:1', '加一:3']],
    [4, 0, ['计数器:1']],
    [7, 7, ['计数器:1', '加一:3']],
    [7, 8, ['计数器:1']],
    [2, 5, ['计数器:1', '计数:2']],
    [0, 0, []],
    [10, 0, []],
    [12, 3, ['其他:1']],
  ])('line %i column %i', (line, col, expected) => {
    expect(names(line, col)).toEqual(expected);
  });
});

import { describe, expect, test } from 'vitest';
import { isStdlibPath } from '../base/stdlibPaths';
import { absolutePath, copyName, stemLength, tabIdFor } from './paths';
import { closeTab, renameKeys, renameTabs } from './tabs';

describe('tab ids and native paths', () => {
  test.each([
    ['C:\\work\\demo', 'C:\\work\\demo\\src\\a.vx', 'src/a.vx'],
    ['C:\\work\\demo\\', 'C:/work/demo/src/a.vx', 'src/a.vx'],
    ['/home/u/demo', '/home/u/demo/main.vx', 'main.vx'],
    ['/home/u/demo', 'src/a.vx', 'src/a.vx'],
    ['/home/u/demo', '/home/u/demo', 'home/u/demo'],
    ['/home/u/demo', '/home/u/demo2/x.vx', 'home/u/demo2/x.vx'],
    // Letter case counts: a differently cased folder is not the project.
    ['C:\\Work\\Demo', 'C:\\work\\demo\\a.vx', 'C:/work/demo/a.vx'],
    ['/p', '//p/a.vx', 'p/a.vx'],
  ])('project %s, path %s → %s', (project, path, id) => {
    expect(tabIdFor(project, path)).toBe(id);
  });

  test.each([
    ['C:\\work\\demo', 'src/a.vx', 'C:/work/demo/src/a.vx'],
    ['/home/u/demo', 'src\\a.vx', '/home/u/demo/src/a.vx'],
  ])('absolute path of %s + %s', (project, relative, path) => {
    expect(absolutePath(project, relative)).toBe(path);
  });

  test.each([
    ['基本库', true],
    ['基本库/core.vx', true],
    ['基本库\\core.vx', true],
    ['基本库2/a.vx', false],
    ['src/基本库/a.vx', false],
  ])('standard-library path %s: %s', (path, expected) => {
    expect(isStdlibPath(path)).toBe(expected);
  });

  test.each([
    ['main.vx', 4, 'main 副本.vx', 'main 副本 2.vx'],
    ['.env', 4, '.env 副本', '.env 副本 2'],
    ['src', 3, 'src 副本', 'src 副本 2'],
    ['a.b.c', 3, 'a.b 副本.c', 'a.b 副本 2.c'],
  ])('name %s: stem %i, copies %s and %s', (name, stem, first, second) => {
    expect(stemLength(name)).toBe(stem);
    expect(copyName(name, 1)).toBe(first);
    expect(copyName(name, 2)).toBe(second);
  });
});

describe('closing a tab', () => {
  test.each([
    ['active middle → right neighbour', ['a', 'b', 'c'], 'b', 'b', ['a', 'c'], 'c'],
    ['active last → new last', ['a', 'b', 'c'], 'c', 'c', ['a', 'b'], 'b'],
    ['only tab → none', ['a'], 'a', 'a', [], null],
    ['inactive → active kept', ['a', 'b', 'c'], 'c', 'a', ['b', 'c'], 'c'],
    ['unknown id → nothing changes', ['a', 'b'], 'a', 'x', ['a', 'b'], 'a'],
  ])('%s', (_name, openTabs, activeTab, id, tabs, active) => {
    expect(closeTab({ openTabs, activeTab }, id)).toEqual({ openTabs: tabs, activeTab: active });
  });
});

describe('renaming', () => {
  test.each([
    [
      'folder moves the tabs below it in place',
      ['x.vx', 'src/a.vx', 'src/sub/b.vx', 'srcx/c.vx'],
      'src/sub/b.vx',
      'src',
      'lib',
      ['x.vx', 'lib/a.vx', 'lib/sub/b.vx', 'srcx/c.vx'],
      'lib/sub/b.vx',
    ],
    ['file itself', ['a.vx', 'b.vx'], 'a.vx', 'a.vx', 'c.vx', ['c.vx', 'b.vx'], 'c.vx'],
    [
      'diff tabs stay',
      ['diff://working/a.vx', 'a.vx'],
      'diff://working/a.vx',
      'a.vx',
      'b.vx',
      ['diff://working/a.vx', 'b.vx'],
      'diff://working/a.vx',
    ],
  ])('%s', (_name, openTabs, activeTab, from, to, tabs, active) => {
    expect(renameTabs({ openTabs, activeTab }, from, to)).toEqual({ openTabs: tabs, activeTab: active });
  });

  test('texts move with their ids', () => {
    const texts = new Map([
      ['src/a.vx', 'A'],
      ['src/sub/b.vx', 'B'],
      ['other.vx', 'O'],
    ]);
    expect(Object.fromEntries(renameKeys(texts, 'src', 'lib'))).toEqual({
      'lib/a.vx': 'A',
      'lib/sub/b.vx': 'B',
      'other.vx': 'O',
    });
  });
});

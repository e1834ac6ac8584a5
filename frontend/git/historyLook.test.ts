import { describe, expect, test } from 'vitest';
import {
  AVATAR_COLORS,
  avatarColor,
  avatarLetter,
  changeBarBlocks,
  commitFileLook,
  filterCommits,
  refChipLook,
} from './historyLook';
import { commit } from './testRecords';

describe('the search filter', () => {
  const log = [
    commit('c1', 0, [], { message: 'Fix the parser', author: 'Ada', short_id: 'ab12cd3' }),
    commit('c2', 0, [], { message: 'fixture update', author: '测试者', short_id: 'ef45670', refs: ['tag: v1.0'] }),
    commit('c3', 0, [], { message: '新增 登录页', author: 'Bob', short_id: '9a8b7c6', refs: ['main', 'origin/main'] }),
  ];
  test.each<[string, string, string[]]>([
    ['empty shows everything', '', ['c1', 'c2', 'c3']],
    ['spaces alone show everything', '   ', ['c1', 'c2', 'c3']],
    ['the message, whatever the case', 'FIX', ['c1', 'c2']],
    ['a leading space counts as typed', ' the', ['c1']],
    ['a space inside the message', ' 登录', ['c3']],
    ['the author', '测试', ['c2']],
    ['the short id', 'EF456', ['c2']],
    ['a tag by its whole label', 'tag: v1', ['c2']],
    ['a remote branch label', 'origin/', ['c3']],
    ['nothing matching', 'zzz', []],
  ])('%s', (_name, search, ids) => {
    expect(filterCommits(log, search).map((c) => c.id.slice(0, 2))).toEqual(ids);
  });

  test('an empty search hands back the very list', () => {
    expect(filterCommits(log, ' ')).toBe(log);
  });
});

describe('the author avatar', () => {
  test.each<[string, number, string]>([
    ['', 0, '?'],
    ['A', 1, 'A'],
    ['ab', 1, 'A'],
    ['测试者', 3, '测'],
    ['Ada Lovelace', 5, 'A'],
    // Names long enough that the hash leaves 32 bits: only the shifted term wraps.
    ['Linus Torvalds', 6, 'L'],
    ['dependabot[bot]', 7, 'D'],
    ['测试者甲乙丙', 1, '测'],
  ])('%j has colour %i and letter %s', (name, colour, letter) => {
    expect(avatarColor(name)).toBe(AVATAR_COLORS[colour]);
    expect(avatarLetter(name)).toBe(letter);
  });
});

describe('the change bar of a file', () => {
  test.each<[number, number, number, number]>([
    [0, 0, 0, 0],
    [3, 1, 3, 1],
    [1, 1, 1, 1],
    [5, 0, 5, 0],
    [0, 25, 0, 20],
    [30, 10, 15, 5],
    [50, 50, 10, 10],
    // Halves round up: 0.5 and 1.5 green blocks.
    [1, 39, 1, 19],
    [3, 37, 2, 18],
    [1, 2, 1, 2],
  ])('+%i -%i: %i green, %i red', (additions, deletions, green, red) => {
    expect(changeBarBlocks(additions, deletions)).toEqual({ green, red });
  });
});

describe('labels and file marks', () => {
  test.each<[string, string, string]>([
    ['tag: v1.0', 'v1.0', '#ce9178'],
    ['origin/main', 'origin/main', '#569cd6'],
    ['main', 'main', '#4ec9b0'],
    ['功能/登录', '功能/登录', '#4ec9b0'],
  ])('%s shows %s in %s', (label, text, color) => {
    expect(refChipLook(label)).toMatchObject({ text, color });
  });

  test.each<[string, string, string]>([
    ['added', 'A', '#73c991'],
    ['deleted', 'D', '#f44747'],
    ['modified', 'M', '#e2b93d'],
    ['untracked', 'M', '#e2b93d'],
    ['renamed', 'M', '#e2b93d'],
  ])('%s is marked %s', (status, letter, color) => {
    expect(commitFileLook(status)).toMatchObject({ letter, color });
  });
});

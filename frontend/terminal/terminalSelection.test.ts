import { describe, expect, test } from 'vitest';
import { TerminalBuffer } from './TerminalBuffer';
import { selectedText, wordAt, type Selection } from './terminalSelection';

const sel = (r1: number, c1: number, r2: number, c2: number): Selection => ({
  start: { row: r1, col: c1 },
  end: { row: r2, col: c2 },
});

describe('selected text', () => {
  const b = new TerminalBuffer(12, 3);
  b.write('ab  cd\r\n岚枢 x😀y\r\nlast');
  test.each([
    ['one row, within the line', sel(0, 1, 0, 4), 'b  c'],
    ['ends in either order', sel(0, 4, 0, 1), 'b  c'],
    ['trailing blanks are removed', sel(0, 0, 0, 11), 'ab  cd'],
    ['wide characters read as printed, without blanks between them', sel(1, 0, 1, 3), '岚枢'],
    ['the right half of a wide character alone gives nothing', sel(1, 1, 1, 1), ''],
    ['a surrogate pair stays whole', sel(1, 5, 1, 8), 'x😀y'],
    ['rows are joined by LF, none after the last', sel(0, 4, 2, 1), 'cd\n岚枢 x😀y\nla'],
  ])('%s', (_name, s, text) => expect(selectedText(b, 0, s)).toBe(text));

  test('rows are view rows: scrolled up, the same selection reads older lines', () => {
    const s = new TerminalBuffer(10, 2);
    s.write('one\r\ntwo\r\nthree\r\nfour');
    expect(selectedText(s, 0, sel(0, 0, 1, 9))).toBe('three\nfour');
    expect(selectedText(s, 2, sel(0, 0, 1, 9))).toBe('one\ntwo');
  });
});

describe('double click', () => {
  const b = new TerminalBuffer(20, 2);
  b.write('foo-bar_1 baz');
  test.each([
    [0, [0, 8]],
    [5, [0, 8]],
    [8, [0, 8]],
    [9, [9, 9]],
    [11, [10, 12]],
    [15, [15, 15]],
  ])('at column %i', (col, [from, to]) => {
    expect(wordAt(b, 0, { row: 0, col })).toEqual(sel(0, from, 0, to));
  });
});

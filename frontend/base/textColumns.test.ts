import { describe, expect, test } from 'vitest';
import { codePointColumn, utf16Column } from './textColumns';

// "😀" and "𠀀" (a Han character of Extension B) take two UTF-16 units each.
describe('columns between code points and UTF-16 units', () => {
  test.each([
    // line, code point column, UTF-16 column
    ['类 甲', 2, 2],
    ['😀 甲', 0, 0],
    ['😀 甲', 1, 2],
    ['😀 甲', 2, 3],
    ['a😀𠀀b', 3, 5],
    ['a😀𠀀b', 4, 6],
    ['😀', 3, 4], // past the end: as far past it
  ])('%s: %i ↔ %i', (line, points, units) => {
    expect(utf16Column(line, points)).toBe(units);
    expect(codePointColumn(line, units)).toBe(points);
  });

  test('a UTF-16 column inside a pair counts as the pair', () => {
    expect(codePointColumn('a😀b', 2)).toBe(1);
  });
});

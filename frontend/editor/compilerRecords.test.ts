import { describe, expect, test } from 'vitest';
import { levelName, raisedLevel, toFileUri } from './compilerRecords';

describe('diagnostic levels', () => {
  test.each([
    [0, '有一处缺少', false, 'debug'],
    [0, '有一处缺少', true, 'error'],
    [1, '类型不匹配', true, 'error'],
    [1, '只是说明', true, 'info'],
    [2, '找不到方法', true, 'warning'],
    [3, '出错', false, 'error'],
    [4, '致命', false, 'error'],
    [-1, '说明', false, 'info'],
    [9, '重复定义', true, 'error'],
  ])('level %i with "%s" (raise %s) → %s', (value, message, raise, expected) => {
    const level = levelName(value);
    expect(raise ? raisedLevel(level, message) : level).toBe(expected);
  });
});

test.each([
  ['src/main.vx', 'file:///src/main.vx'],
  ['src\\子目录\\a.vx', 'file:///src/子目录/a.vx'],
  ['基本库/数值.vx', 'file:///基本库/数值.vx'],
])('the address of %s is %s', (path, address) => {
  expect(toFileUri(path)).toBe(address);
});

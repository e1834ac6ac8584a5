import { describe, expect, test } from 'vitest';
import { formatRelativeTime } from './relativeTime';

describe('relative time', () => {
  const now = Date.parse('2026-03-10T12:00:00+08:00');
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const min = 60_000;
  const hour = 60 * min;
  const day = 24 * hour;
  test.each([
    ['30 seconds', ago(30_000), '刚刚'],
    ['in the future', ago(-5 * min), '刚刚'],
    ['1 minute', ago(min), '1 分钟前'],
    ['59 minutes', ago(59 * min + 59_000), '59 分钟前'],
    ['23 hours', ago(23 * hour), '23 小时前'],
    ['30 hours', ago(30 * hour), '昨天'],
    ['47 hours', ago(47 * hour), '昨天'],
    ['3 days', ago(3 * day), '3 天前'],
    ['7 days', ago(7 * day), '1 周前'],
    ['20 days', ago(20 * day), '2 周前'],
    ['45 days', ago(45 * day), new Date(now - 45 * day).toLocaleDateString('zh-CN')],
    ['another offset, the same instant', '2026-03-10T04:00:00+00:00', '刚刚'],
    ['another offset, 2 hours', '2026-03-10T12:00:00+10:00', '2 小时前'],
    ['not a time', 'yesterday-ish', new Date(NaN).toLocaleDateString('zh-CN')],
  ])('%s', (_name, stamp, text) => {
    expect(formatRelativeTime(stamp, now)).toBe(text);
  });
});

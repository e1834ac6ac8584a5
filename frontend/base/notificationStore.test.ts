import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { clockTime, stackPlacement, useNotificationStore } from './notificationStore';

const store = () => useNotificationStore.getState();
const initial = useNotificationStore.getState();

beforeEach(() => {
  vi.useFakeTimers();
  useNotificationStore.setState(initial, true);
});
afterEach(() => vi.useRealTimers());

describe('notify', () => {
  test('the newest five stay visible; the pushed-out one stays in the history', () => {
    const ids = [1, 2, 3, 4, 5, 6].map((n) => store().notify('info', `n${n}`, undefined, 0));
    expect(store().notifications.map((n) => n.id)).toEqual(ids.slice(1));
    expect(store().history.map((n) => n.id)).toEqual(ids);
  });

  test('the default duration closes a toast after 4000 ms; 0 never closes', () => {
    const timed = store().notify('success', 'saved');
    const sticky = store().notify('error', 'stays', 'msg', 0);
    vi.advanceTimersByTime(3999);
    expect(store().notifications.map((n) => n.id)).toEqual([timed, sticky]);
    vi.advanceTimersByTime(1);
    expect(store().notifications.map((n) => n.id)).toEqual([sticky]);
    vi.advanceTimersByTime(1e6);
    expect(store().notifications.map((n) => n.id)).toEqual([sticky]);
    expect(store().notifications[0]).toMatchObject({ type: 'error', title: 'stays', message: 'msg', duration: 0 });
  });

  test('closing early and the late timer: the timer changes nothing', () => {
    const id = store().notify('info', 'x', undefined, 1000);
    store().dismiss(id);
    const after = store().notifications;
    vi.advanceTimersByTime(1000);
    expect(store().notifications).toBe(after);
    expect(store().history).toHaveLength(1);
  });

  test('the 51st notification drops the oldest history entry', () => {
    const ids = Array.from({ length: 51 }, (_, i) => store().notify('info', `n${i}`, undefined, 0));
    expect(store().history).toHaveLength(50);
    expect(store().history[0].id).toBe(ids[1]);
  });

  test('two notifications in one millisecond get different ids', () => {
    vi.setSystemTime(new Date(2026, 0, 1, 9, 5, 7));
    const a = store().notify('info', 'a');
    const b = store().notify('info', 'b');
    expect(a).not.toBe(b);
    expect(a).toMatch(new RegExp(`^notif-${Date.now()}-\\d+$`));
  });

  test('lowering the maximum trims only at the next notification', () => {
    [1, 2, 3].forEach((n) => store().notify('info', `n${n}`, undefined, 0));
    store().setMaxCount(1);
    expect(store().notifications).toHaveLength(3);
    store().notify('info', 'n4', undefined, 0);
    expect(store().notifications.map((n) => n.title)).toEqual(['n4']);
  });

  test('clearing the history leaves the visible toasts', () => {
    store().notify('info', 'x', undefined, 0);
    store().clearHistory();
    expect(store().history).toEqual([]);
    expect(store().notifications).toHaveLength(1);
  });
});

describe('settings', () => {
  test.each([
    [
      (v: number) => store().setDefaultDuration(v),
      () => store().defaultDuration,
      [
        [500, 1000],
        [60000, 30000],
        [5000, 5000],
      ],
    ],
    [
      (v: number) => store().setMaxCount(v),
      () => store().maxCount,
      [
        [0, 1],
        [20, 10],
        [3, 3],
      ],
    ],
  ] as const)('values are limited to their ranges (%#)', (set, read, cases) => {
    for (const [given, expected] of cases) {
      set(given);
      expect(read()).toBe(expected);
    }
  });

  test.each([
    ['top-left', { top: 16, left: 16 }],
    ['top-right', { top: 16, right: 16 }],
    ['top-center', { top: 16, left: '50%', transform: 'translateX(-50%)' }],
    ['bottom-right', { bottom: 16, right: 16 }],
    ['bottom-center', { bottom: 16, left: '50%', transform: 'translateX(-50%)' }],
    ['middle', { bottom: 16, left: '50%', transform: 'translateX(-50%)' }],
  ])('position %s', (position, expected) => {
    expect(stackPlacement(position)).toEqual(expected);
  });

  test('history times read as two-digit hours, minutes and seconds', () => {
    expect(clockTime(new Date(2026, 0, 1, 9, 5, 7).getTime())).toBe('09:05:07');
  });
});

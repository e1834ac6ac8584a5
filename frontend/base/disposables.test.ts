import { describe, expect, test } from 'vitest';
import { DisposableSlot, DisposableStore, listen, toDisposable } from './disposables';

describe('DisposableStore', () => {
  test('disposes the last made first, runs every disposal past a throwing one, then throws the first error', () => {
    const order: string[] = [];
    const store = new DisposableStore();
    store.add(toDisposable(() => order.push('editor')));
    store.add(
      toDisposable(() => {
        order.push('listener');
        throw new Error('first');
      }),
    );
    store.add(
      toDisposable(() => {
        order.push('timer');
        throw new Error('second');
      }),
    );
    expect(() => store.dispose()).toThrow('second');
    expect(order).toEqual(['timer', 'listener', 'editor']);
    // Disposed once: a second call finds nothing left.
    store.dispose();
    expect(order).toHaveLength(3);
  });

  test('a resource added after the store was disposed goes at once', () => {
    const store = new DisposableStore();
    store.dispose();
    let gone = 0;
    store.add(toDisposable(() => gone++));
    expect(gone).toBe(1);
  });

  test('a DOM listener hears events until its store is disposed', () => {
    const target = new EventTarget();
    const store = new DisposableStore();
    let heard = 0;
    store.add(listen(target, 'ping', () => heard++));
    target.dispatchEvent(new Event('ping'));
    store.dispose();
    target.dispatchEvent(new Event('ping'));
    expect(heard).toBe(1);
  });
});

test('a slot disposes the resource it held when it takes another, and the last one with itself', () => {
  const gone: string[] = [];
  const slot = new DisposableSlot();
  slot.value = toDisposable(() => gone.push('a'));
  slot.value = toDisposable(() => gone.push('b'));
  expect(gone).toEqual(['a']);
  slot.dispose();
  expect(gone).toEqual(['a', 'b']);
  expect(slot.value).toBeNull();
});

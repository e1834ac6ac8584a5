import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { createLayoutStore, LAYOUT_STORAGE_KEY, restoreLayout } from './layoutStore';
import { readStoredRecord, removeStoredText } from './storedRecord';

const KEY = LAYOUT_STORAGE_KEY;
const NOW = new Date(2026, 11, 17, 9, 5, 7);
const ASIDE = `${KEY}.unreadable-20261217-090507`;
const keys = () => Object.keys(localStorage).sort();

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  removeStoredText(KEY);
});

// What the store's first start does with it: read (keeping it aside), then an action writes the record.
function startAndChange(): void {
  const store = createLayoutStore(restoreLayout(readStoredRecord(KEY, NOW)));
  store.getState().setThemeMode('light');
}

describe('an unreadable stored record', () => {
  test.each([
    ['not JSON', '{"state": {"themeMode": "light"'],
    ['another version', JSON.stringify({ state: { themeMode: 'light' }, version: 1 })],
    ['a state that is no object', JSON.stringify({ state: [1, 2], version: 0 })],
    ['JSON that is no record', '"hello"'],
  ])('%s is kept aside byte for byte before the first write', (_name, text) => {
    localStorage.setItem(KEY, text);
    startAndChange();
    expect(keys()).toEqual([KEY, ASIDE]);
    expect(localStorage.getItem(ASIDE)).toBe(text);
    expect(JSON.parse(localStorage.getItem(KEY)!).state.themeMode).toBe('light');
  });

  test('a readable record, or none, is not copied', () => {
    startAndChange();
    localStorage.setItem(KEY, JSON.stringify({ state: { themeMode: 'dark', bottomPanel: null }, version: 0 }));
    startAndChange();
    expect(keys()).toEqual([KEY]);
  });

  test('a second one within the same second does not replace the first copy', () => {
    localStorage.setItem(KEY, 'first');
    startAndChange();
    localStorage.setItem(KEY, 'second');
    startAndChange();
    expect(localStorage.getItem(ASIDE)).toBe('first');
    expect(localStorage.getItem(`${ASIDE}-2`)).toBe('second');
  });

  test('when no copy can be made the store writes nothing under the key, until the user clears it', () => {
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key.includes('.unreadable')) throw new DOMException('full', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    localStorage.setItem(KEY, 'precious');
    startAndChange();
    expect(localStorage.getItem(KEY)).toBe('precious');
    expect(console.error).toHaveBeenCalledTimes(1);
    removeStoredText(KEY);
    createLayoutStore().getState().setThemeMode('light');
    expect(JSON.parse(localStorage.getItem(KEY)!).state.themeMode).toBe('light');
  });
});

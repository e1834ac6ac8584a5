import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

const clearBackgroundImage = vi.fn(() => Promise.resolve());
vi.mock('../base/backgroundImageDb', () => ({ clearBackgroundImage }));
const clearStoredData = vi.fn(() => Promise.resolve());
vi.mock('../ai/aiChatStore', () => ({
  AI_STORAGE_KEY: 'vexorin-ai',
  useAiChatStore: { getState: () => ({ clearStoredData }) },
}));

const {
  STORAGE_ENTRIES,
  clearStorageEntry,
  databaseSize,
  formatSize,
  localEntrySize,
  measureStorage,
  storedValueSize,
} = await import('./storageUsage');

const entry = (key: string) => STORAGE_ENTRIES.find((e) => e.key === key)!;

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

test.each([
  [0, '0 B'],
  [1, '1 B'],
  [200, '200 B'],
  [1023, '1023 B'],
  [1024, '1.0 KB'],
  [1200, '1.2 KB'],
  [1024 * 1024 - 1, '1024.0 KB'],
  [1024 * 1024, '1.00 MB'],
  [5.5 * 1048576, '5.50 MB'],
])('%d bytes read %s', (bytes, text) => {
  expect(formatSize(bytes)).toBe(text);
});

describe('measuring', () => {
  test('a local entry counts two bytes a UTF-16 unit; a missing or unreadable one counts 0', () => {
    localStorage.setItem('vexorin-layout', 'x'.repeat(600));
    localStorage.setItem('vexorin-ai', '岚'.repeat(100));
    expect(formatSize(localEntrySize('vexorin-layout'))).toBe('1.2 KB');
    expect(formatSize(localEntrySize('vexorin-ai'))).toBe('200 B');
    expect(localEntrySize('vexorin-agent')).toBe(0);
    const broken = () => {
      throw new Error('denied');
    };
    expect(localEntrySize('vexorin-layout', broken)).toBe(0);
  });

  test.each([
    ['text', 'abc', 6],
    ['a blob, by its bytes', new Blob([new Uint8Array(10)]), 10],
    ['an array buffer', new ArrayBuffer(16), 16],
    ['anything else, by its JSON text', { a: 1 }, 14],
    ['a value JSON cannot write', BigInt(1), 0],
  ])('a stored record: %s', (_name, value, bytes) => {
    expect(storedValueSize(value)).toBe(bytes);
  });

  test('without an indexed database the picture counts 0, and every entry is measured', async () => {
    expect(await databaseSize('vexorin-bg', undefined)).toBe(0);
    localStorage.setItem('vexorin-agent', 'abcd');
    expect(await measureStorage()).toEqual({ layout: 0, ai: 0, agent: 8, bg: 0 });
  });

  test('a database missing from the list is never opened', async () => {
    const open = vi.fn();
    const factory = {
      databases: () => Promise.resolve([{ name: 'other', version: 1 }]),
      open,
    } as unknown as IDBFactory;
    expect(await databaseSize('vexorin-bg', factory)).toBe(0);
    expect(open).not.toHaveBeenCalled();
  });
});

describe('clearing', () => {
  test("the assistant's entry goes with its keys, the others alone", async () => {
    localStorage.setItem('vexorin-ai', '{}');
    localStorage.setItem('vexorin-layout', '{}');
    await clearStorageEntry(entry('ai'));
    expect(localStorage.getItem('vexorin-ai')).toBeNull();
    expect(localStorage.getItem('vexorin-layout')).toBe('{}');
    expect(clearStoredData).toHaveBeenCalledOnce();
    await clearStorageEntry(entry('layout'));
    await clearStorageEntry(entry('agent'));
    expect(localStorage.getItem('vexorin-layout')).toBeNull();
    expect(clearStoredData).toHaveBeenCalledOnce();
  });

  test("keys the credential store keeps fail the assistant's clearing, its record gone all the same", async () => {
    localStorage.setItem('vexorin-ai', '{}');
    clearStoredData.mockImplementationOnce(() => Promise.reject(new Error('删除 API Key 失败: no service')));
    await expect(clearStorageEntry(entry('ai'))).rejects.toThrow('删除 API Key 失败');
    expect(localStorage.getItem('vexorin-ai')).toBeNull();
  });

  test('a failing removal is a failed clearing', async () => {
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(() => {
      throw new Error('denied');
    });
    await expect(clearStorageEntry(entry('layout'))).rejects.toThrow('denied');
  });

  test('the picture is deleted through the picture store, which keeps its database', async () => {
    await clearStorageEntry(entry('bg'));
    expect(clearBackgroundImage).toHaveBeenCalledOnce();
  });
});

// What the page's own stores take in the web view's storage, and how each is removed. Measuring only reads:
// it never creates the background-image database, which the background-image store makes when it first needs it.
import { AI_STORAGE_KEY, useAiChatStore } from '../ai/aiChatStore';
import { clearBackgroundImage } from '../base/backgroundImageDb';

export interface StorageEntry {
  key: string;
  label: string;
  desc: string;
  type: 'localStorage' | 'indexedDB';
  storageKey: string;
}

export const STORAGE_ENTRIES: StorageEntry[] = [
  {
    key: 'layout',
    label: '布局与外观设置',
    desc: '主题、编辑器、字体、快捷键等偏好',
    type: 'localStorage',
    storageKey: 'vexorin-layout',
  },
  {
    key: 'ai',
    label: 'AI 助手数据',
    desc: '模型配置、对话历史、规则与技能',
    type: 'localStorage',
    storageKey: 'vexorin-ai',
  },
  {
    key: 'agent',
    label: 'Agent 权限配置',
    desc: '工具权限、路径规则等',
    type: 'localStorage',
    storageKey: 'vexorin-agent',
  },
  { key: 'bg', label: '背景图片', desc: '自定义背景图片（IndexedDB）', type: 'indexedDB', storageKey: 'vexorin-bg' },
];

export type Sizes = Record<string, number>;

// What goes with a local-storage entry but is kept elsewhere: the assistant's API keys live in the system's
// credential store, not in its record, and are removed with it.
const KEPT_ELSEWHERE: Record<string, () => Promise<void>> = {
  [AI_STORAGE_KEY]: () => useAiChatStore.getState().clearStoredData(),
};

export function formatSize(bytes: number): string {
  if (bytes === 0) return '0 B';
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(2)} MB`;
}

const localStore = (): Storage | null => (typeof localStorage === 'undefined' ? null : localStorage);

// Text is kept as UTF-16, two bytes a code unit; an entry that is missing or cannot be read counts 0.
export function localEntrySize(key: string, storage: () => Storage | null = localStore): number {
  try {
    return (storage()?.getItem(key)?.length ?? 0) * 2;
  } catch {
    return 0;
  }
}

export function storedValueSize(value: unknown): number {
  if (typeof value === 'string') return value.length * 2;
  if (typeof Blob !== 'undefined' && value instanceof Blob) return value.size;
  if (value instanceof ArrayBuffer) return value.byteLength;
  try {
    return (JSON.stringify(value) ?? '').length * 2;
  } catch {
    return 0;
  }
}

async function databaseExists(name: string, factory: IDBFactory): Promise<boolean> {
  // Where the list is not offered, the open below still leaves nothing behind.
  if (typeof factory.databases !== 'function') return true;
  const list = await factory.databases();
  return list.some((d) => d.name === name);
}

// Opens an existing database at its own version; a database that turns out not to exist is not created (its
// creating upgrade is aborted), and any failure gives null.
function openExisting(name: string, factory: IDBFactory): Promise<IDBDatabase | null> {
  return new Promise((resolve) => {
    let request: IDBOpenDBRequest;
    try {
      request = factory.open(name);
    } catch {
      resolve(null);
      return;
    }
    request.onupgradeneeded = () => request.transaction?.abort();
    request.onsuccess = () => resolve(request.result);
    request.onerror = (e) => {
      e.preventDefault();
      resolve(null);
    };
  });
}

// Walks every record of every store in one read-only transaction; a walk that fails ends with what it counted.
function sumRecords(db: IDBDatabase): Promise<number> {
  const names = [...db.objectStoreNames];
  if (names.length === 0) return Promise.resolve(0);
  return new Promise((resolve) => {
    let total = 0;
    let open = names.length;
    let settled = false;
    const finish = () => {
      if (!settled) {
        settled = true;
        resolve(total);
      }
    };
    const ended = () => {
      open -= 1;
      if (open === 0) finish();
    };
    let tx: IDBTransaction;
    try {
      tx = db.transaction(names, 'readonly');
    } catch {
      finish();
      return;
    }
    tx.onabort = finish;
    for (const name of names) {
      let cursor: IDBRequest<IDBCursorWithValue | null>;
      try {
        cursor = tx.objectStore(name).openCursor();
      } catch {
        ended();
        continue;
      }
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return ended();
        total += storedValueSize(at.value);
        at.continue();
      };
      cursor.onerror = (e) => {
        e.preventDefault();
        ended();
      };
    }
  });
}

export async function databaseSize(
  name: string,
  factory: IDBFactory | undefined = globalThis.indexedDB,
): Promise<number> {
  if (!factory) return 0;
  try {
    if (!(await databaseExists(name, factory))) return 0;
  } catch {
    return 0;
  }
  const db = await openExisting(name, factory);
  if (!db) return 0;
  try {
    return await sumRecords(db);
  } finally {
    db.close();
  }
}

export async function measureStorage(): Promise<Sizes> {
  const sizes = await Promise.all(
    STORAGE_ENTRIES.map((e) => (e.type === 'localStorage' ? localEntrySize(e.storageKey) : databaseSize(e.storageKey))),
  );
  return Object.fromEntries(STORAGE_ENTRIES.map((e, i) => [e.key, sizes[i]]));
}

// Removes what one entry stores; rejects when any of it could not be removed. The picture's database and its
// store stay, so a later picture saves as before.
export async function clearStorageEntry(entry: StorageEntry): Promise<void> {
  if (entry.type === 'indexedDB') {
    await clearBackgroundImage();
    return;
  }
  const storage = localStore();
  if (!storage) throw new Error('本地存储不可用');
  storage.removeItem(entry.storageKey);
  await KEPT_ELSEWHERE[entry.storageKey]?.();
}

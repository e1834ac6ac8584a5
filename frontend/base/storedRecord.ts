// The page's persisted stores keep one record each in local storage: the JSON text of `{state, version: 0}`.
// These helpers read, write and remove such a record; without usable storage they do nothing, so the stores
// keep working in memory.
//
// A stored text this page cannot read as a record (not JSON, another version, no state object) is kept aside
// under "KEY.unreadable-YYYYMMDD-HHMMSS" before its store writes anything, so the user's data is never
// overwritten by the defaults. When it cannot be kept aside, the store writes nothing under that key.

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function readStoredText(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// Keys whose unreadable record could not be kept aside: writing them would destroy it.
const protectedKeys = new Set<string>();

export function writeStoredText(key: string, text: string): void {
  if (protectedKeys.has(key)) return;
  try {
    storage()?.setItem(key, text);
  } catch {
    // Storage full or refused: the store keeps its state in memory.
  }
}

// Also what the user does to clear a record: an unreadable one goes with it, and the store may write again.
export function removeStoredText(key: string): void {
  protectedKeys.delete(key);
  try {
    storage()?.removeItem(key);
  } catch {
    // Nothing stored that could be removed.
  }
}

const two = (n: number) => String(n).padStart(2, '0');
const stamp = (t: Date) =>
  `${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}`;

// The key an unreadable record under `key` is kept under (one not taken yet), or null when none is free.
function asideKey(store: Storage, key: string, now: Date): string | null {
  const base = `${key}.unreadable-${stamp(now)}`;
  for (let n = 1; n <= 100; n++) {
    const candidate = n === 1 ? base : `${base}-${n}`;
    if (store.getItem(candidate) === null) return candidate;
  }
  return null;
}

// The stored text under `key` for the store that owns it, which will write it back; an unreadable record is
// kept aside first (see above).
export function readStoredRecord(key: string, now: Date = new Date()): string | null {
  const text = readStoredText(key);
  if (text === null || parseStoredState(text) !== null) return text;
  const store = storage();
  try {
    const aside = store ? asideKey(store, key, now) : null;
    if (!store || aside === null) throw new Error('no free key');
    store.setItem(aside, text);
    console.warn(`[StoredRecord] "${key}" 无法读取，原内容已另存为 "${aside}"，设置恢复为默认值`);
  } catch (e) {
    protectedKeys.add(key);
    console.error(`[StoredRecord] "${key}" 无法读取，也无法另存；本次运行不写入它:`, e);
  }
  return text;
}

export const isPlainObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

// The `state` object of a stored record of version 0, or null for no record, a text that is not JSON, another
// version or a state that is not an object.
export function parseStoredState(text: string | null): Record<string, unknown> | null {
  if (text == null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isPlainObject(parsed) || parsed.version !== 0 || !isPlainObject(parsed.state)) return null;
  return parsed.state;
}

export function storedRecordText(state: Record<string, unknown>): string {
  return JSON.stringify({ state, version: 0 });
}

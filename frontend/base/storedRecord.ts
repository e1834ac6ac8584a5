// The page's persisted stores keep one record each in local storage: the JSON text of `{state, version: 0}`.
// These helpers read, write and remove such a record; without usable storage they do nothing, so the stores
// keep working in memory.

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

export function writeStoredText(key: string, text: string): void {
  try {
    storage()?.setItem(key, text);
  } catch {
    // Storage full or refused: the store keeps its state in memory.
  }
}

export function removeStoredText(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Nothing stored that could be removed.
  }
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

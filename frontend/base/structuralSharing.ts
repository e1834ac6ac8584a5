// A fresh answer made to share what it has in common with the one it replaces: every part equal to the part at
// the same place in `previous` is replaced by that part, and an answer equal as a whole is `previous` itself.
// Readers that compare by identity (store selectors, memoised components) then see only what really changed.
// For plain data: arrays, plain objects and primitives.

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && Object.getPrototypeOf(value) === Object.prototype;

export function shareEqual<T>(previous: unknown, next: T): T {
  if (Object.is(previous, next)) return next;
  if (Array.isArray(next)) {
    if (!Array.isArray(previous)) return next;
    let same = previous.length === next.length;
    const shared = next.map((value: unknown, i) => {
      if (i >= previous.length) return value;
      const part = shareEqual(previous[i], value);
      if (part !== previous[i]) same = false;
      return part;
    });
    return (same ? previous : shared) as T;
  }
  if (isPlainObject(next) && isPlainObject(previous)) {
    const keys = Object.keys(next);
    let same = keys.length === Object.keys(previous).length;
    const shared: Record<string, unknown> = {};
    for (const key of keys) {
      const part = key in previous ? shareEqual(previous[key], next[key]) : next[key];
      if (!(key in previous) || part !== previous[key]) same = false;
      shared[key] = part;
    }
    return (same ? previous : shared) as T;
  }
  return next;
}

// A record of every handle a module instance hands to script: the handles its constructors make and those its
// functions, methods and property getters answer. A test runs requests, closes what should be closed and asks
// which handles are still alive. (The allocator's count cannot tell: small objects come from the module's own
// pool, which takes memory from the allocator a megabyte at a time.)
interface Handle {
  isDeleted(): boolean;
  constructor: { name: string };
}

const HANDLE_MEMBERS = new Set(['constructor', 'delete', 'clone', 'isDeleted', 'isAliasOf', 'deleteLater']);

const isHandle = (value: unknown): value is Handle =>
  typeof value === 'object' && value !== null && typeof (value as Handle).isDeleted === 'function';

// `M` is an emcc module's object of bound classes and functions.
export function handleCensus(M: object) {
  const made: Handle[] = [];
  const note = <T>(value: T): T => {
    if (isHandle(value)) made.push(value);
    return value;
  };
  const wrapFunctions = (target: object, skip: Set<string>) => {
    for (const key of Object.getOwnPropertyNames(target)) {
      if (skip.has(key)) continue;
      const d = Object.getOwnPropertyDescriptor(target, key)!;
      if (typeof d.value === 'function' && d.writable) {
        const fn = d.value as (...a: unknown[]) => unknown;
        // An overloaded method finds its overloads on itself (its overload table), so the wrapper carries them.
        (target as Record<string, unknown>)[key] = Object.assign(function (this: unknown, ...a: unknown[]) {
          return note(fn.apply(this, a));
        }, fn);
      } else if (d.get && d.configurable) {
        const get = d.get;
        Object.defineProperty(target, key, {
          ...d,
          get: function (this: unknown) {
            return note(get.call(this));
          },
        });
      }
    }
  };
  const names = M as unknown as Record<string, unknown>;
  for (const name of Object.keys(names)) {
    const value = names[name];
    if (typeof value !== 'function') continue;
    const cls = value as { prototype?: { delete?: unknown } } & (new (...a: unknown[]) => unknown);
    if (cls.prototype && typeof cls.prototype.delete === 'function') {
      wrapFunctions(cls.prototype, HANDLE_MEMBERS);
      wrapFunctions(cls, new Set(['prototype', 'length', 'name', 'argCount']));
      names[name] = new Proxy(cls, {
        construct: (target, args, newTarget) => note(Reflect.construct(target, args, newTarget)),
      });
    } else if ('argCount' in value || 'overloadTable' in value) {
      const fn = value as unknown as (...a: unknown[]) => unknown;
      names[name] = (...a: unknown[]) => note(fn(...a));
    }
  }
  return {
    // How many handles were made so far.
    count: () => made.length,
    // The class names of the handles not deleted yet, each with how many.
    alive(): Record<string, number> {
      const out: Record<string, number> = {};
      for (const h of made) if (!h.isDeleted()) out[h.constructor.name] = (out[h.constructor.name] ?? 0) + 1;
      return out;
    },
  };
}

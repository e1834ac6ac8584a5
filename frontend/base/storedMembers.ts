// Reading a stored record member by member: a member of the wrong type or shape takes its default and a console
// line names it, while the other members keep the user's values. So a damaged setting costs that setting, never
// the page.
import { isPlainObject } from './storedRecord';

// Where a value sits in its record ("vexorin-layout.bottomPanel.height"), and the report of a value dropped there.
export interface Place {
  path: string;
  dropped(path: string): void;
}

// Reads one stored value; answers `fallback` (after reporting it) when the value does not fit.
export type Reader<T> = (value: unknown, fallback: T, at: Place) => T;

const at = (place: Place, member: string): Place => ({ ...place, path: `${place.path}.${member}` });

function drop<T>(fallback: T, place: Place): T {
  place.dropped(place.path);
  return fallback;
}

export const text: Reader<string> = (v, fallback, place) => (typeof v === 'string' ? v : drop(fallback, place));
export const number: Reader<number> = (v, fallback, place) =>
  typeof v === 'number' && Number.isFinite(v) ? v : drop(fallback, place);
export const boolean: Reader<boolean> = (v, fallback, place) => (typeof v === 'boolean' ? v : drop(fallback, place));

// A member some records leave out: one that does not read is left out too.
export const optional = <T>(read: Reader<T>) => read as Reader<T | undefined>;

// One of a fixed set of texts.
export const oneOf =
  <T extends string>(...values: T[]): Reader<T> =>
  (v, fallback, place) =>
    values.includes(v as T) ? (v as T) : drop(fallback, place);

export type Members<T> = { [K in keyof T]-?: Reader<T[K]> };

// A record over its defaults: each known member read on its own; a missing member keeps its default, members the
// page does not know are left out.
export function record<T extends object>(members: Members<T>): Reader<T> {
  return (v, fallback, place) => {
    if (!isPlainObject(v)) return drop(fallback, place);
    const out = { ...fallback } as Record<string, unknown>;
    for (const [key, read] of Object.entries(members) as Array<[string, Reader<unknown>]>) {
      if (!(key in v) || v[key] === undefined) continue;
      const value = read(v[key], out[key], at(place, key));
      // A member without a default of its own is left out rather than kept undefined.
      if (value === undefined) delete out[key];
      else out[key] = value;
    }
    return out as T;
  };
}

// The readers of plain settings whose members all have the type of their default.
export function settingsMembers<T extends object>(defaults: T): Members<T> {
  const members = {} as Record<string, Reader<unknown>>;
  for (const [key, value] of Object.entries(defaults)) {
    members[key] = (
      typeof value === 'number' ? number : typeof value === 'boolean' ? boolean : text
    ) as Reader<unknown>;
  }
  return members as Members<T>;
}

export const settings = <T extends object>(defaults: T): Reader<T> => record(settingsMembers(defaults));

// Reads one list entry without a default of its own: the entry, or null to leave it out.
export type EntryReader<T> = (value: unknown, at: Place) => T | null;

// A list whose entries that do not read are left out (each reported); `emptyKeepsDefault`: a list left empty
// gives the default list instead.
export function list<T>(entry: EntryReader<T>, { emptyKeepsDefault = false } = {}): Reader<T[]> {
  return (v, fallback, place) => {
    if (!Array.isArray(v)) return drop(fallback, place);
    const out: T[] = [];
    v.forEach((item, i) => {
      const read = entry(item, at(place, String(i)));
      if (read === null) place.dropped(`${place.path}.${i}`);
      else out.push(read);
    });
    return out.length === 0 && emptyKeepsDefault ? fallback : out;
  };
}

// An entry that is a record: null unless it is an object whose `required` members are texts; its other members
// read over `defaults` (which may depend on the entry, such as the default row of the same name).
export function entry<T extends object>(
  defaults: T | ((v: Record<string, unknown>) => T),
  members: Members<T>,
  required: ReadonlyArray<keyof T & string>,
): EntryReader<T> {
  const read = record(members);
  return (v, place) => {
    if (!isPlainObject(v) || required.some((key) => typeof v[key] !== 'string')) return null;
    return read(v, typeof defaults === 'function' ? defaults(v) : defaults, place);
  };
}

export const texts: Reader<string[]> = list((v) => (typeof v === 'string' ? v : null));

// Reads a stored record's state with `read`, naming every member dropped in one console line each.
export function readStoredMembers<T>(key: string, state: unknown, read: Reader<T>, defaults: T): T {
  return read(state, defaults, {
    path: key,
    dropped: (path) => console.warn(`[StoredRecord] ${path} 的存储值无法读取，已使用默认值`),
  });
}

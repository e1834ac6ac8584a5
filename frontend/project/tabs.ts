// The pure rules of the tab list: which tab becomes active on a close, how ids follow a rename, and which tabs
// a deletion closes.
import { isAtOrBelow } from './paths';

export interface TabList {
  openTabs: string[];
  activeTab: string | null;
}

// Closing a tab: an active tab hands over to the tab now standing at its place (its right neighbour), or to the
// new last tab, or to none; closing an inactive tab keeps the active one.
export function closeTab({ openTabs, activeTab }: TabList, id: string): TabList {
  const at = openTabs.indexOf(id);
  const rest = openTabs.filter((t) => t !== id);
  if (activeTab !== id) return { openTabs: rest, activeTab };
  if (rest.length === 0) return { openTabs: rest, activeTab: null };
  return { openTabs: rest, activeTab: rest[Math.min(Math.max(at, 0), rest.length - 1)] };
}

// The id after renaming `from` to `to`: the path itself and everything below it move; other ids stay.
export function renamedId(id: string, from: string, to: string): string {
  if (id === from) return to;
  if (id.startsWith(`${from}/`)) return to + id.slice(from.length);
  return id;
}

export function renameTabs({ openTabs, activeTab }: TabList, from: string, to: string): TabList {
  return {
    openTabs: openTabs.map((t) => renamedId(t, from, to)),
    activeTab: activeTab === null ? null : renamedId(activeTab, from, to),
  };
}

// A map with its keys renamed; a key that a rename moves replaces a stale entry already under the new key.
export function renameKeys<V>(map: ReadonlyMap<string, V>, from: string, to: string): Map<string, V> {
  const next = new Map<string, V>();
  for (const [k, v] of map) if (renamedId(k, from, to) === k && !next.has(k)) next.set(k, v);
  for (const [k, v] of map) {
    const moved = renamedId(k, from, to);
    if (moved !== k) next.set(moved, v);
  }
  return next;
}

export function renameSet(set: ReadonlySet<string>, from: string, to: string): Set<string> {
  return new Set([...set].map((id) => renamedId(id, from, to)));
}

// The tabs that hold text the user has not written to disk: edited since the last read or save, or kept open
// after their file was deleted.
export interface TabMarks {
  unsavedTabs: ReadonlySet<string>;
  deletedTabs: ReadonlySet<string>;
}

export const isMarked = (marks: TabMarks, id: string): boolean =>
  marks.unsavedTabs.has(id) || marks.deletedTabs.has(id);

// The marks of the tabs still open.
export function marksOf(marks: TabMarks, openTabs: readonly string[]): TabMarks {
  const open = (set: ReadonlySet<string>) => new Set([...set].filter((id) => openTabs.includes(id)));
  return { unsavedTabs: open(marks.unsavedTabs), deletedTabs: open(marks.deletedTabs) };
}

export interface DeletionState extends TabList, TabMarks {
  openFiles: ReadonlyMap<string, string>;
}

// After the files at or below `gone` paths went: a marked tab stays open with its text and is marked deleted;
// every other tab of them closes. `activeAfter` is the rule for an active tab that closes: the tab now standing
// at its place (a deletion in the tree), or the last tab left (a reload that found files gone).
export function followDeletion(
  s: DeletionState,
  gone: (id: string) => boolean,
  activeAfter: 'neighbour' | 'last',
): DeletionState {
  const closing = s.openTabs.filter((id) => gone(id) && !isMarked(s, id));
  const kept = s.openTabs.filter((id) => gone(id) && isMarked(s, id));
  let list: TabList = { openTabs: s.openTabs, activeTab: s.activeTab };
  if (activeAfter === 'neighbour') {
    for (const id of closing) list = closeTab(list, id);
  } else {
    const openTabs = s.openTabs.filter((id) => !closing.includes(id));
    const activeTab =
      s.activeTab !== null && openTabs.includes(s.activeTab) ? s.activeTab : (openTabs[openTabs.length - 1] ?? null);
    list = { openTabs, activeTab };
  }
  const openFiles = new Map([...s.openFiles].filter(([id]) => !gone(id) || kept.includes(id)));
  return {
    ...list,
    openFiles,
    ...marksOf({ unsavedTabs: s.unsavedTabs, deletedTabs: new Set([...s.deletedTabs, ...kept]) }, list.openTabs),
  };
}

// Whether `id` lies in a change of `path`; the empty path stands for the whole project.
export const isInChange = (id: string, path: string): boolean => path === '' || isAtOrBelow(id, path);

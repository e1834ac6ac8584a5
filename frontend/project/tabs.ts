// The pure rules of the tab list: which tab becomes active on a close, and how ids follow a rename.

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

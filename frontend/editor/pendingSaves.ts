// The saves of the editor's tabs that wait: automatic saves (each edit restarts its tab's own timer, so edits
// in two tabs within the delay both reach disk) and saves asked for while their file is being moved or deleted.
// Each remembers the project it belongs to, so one that comes due after a project switch still writes the file
// it was made for.
//
// While files are moved or deleted on disk (a hold on their path), their saves wait: a save that comes due then
// is written when the hold ends, under the path its file has by then, or dropped when the file was deleted. So a
// pending save never writes to a path its file has left.
import { isInChange, renamedId } from '../project/projectStore';

export const AUTO_SAVE_DELAY_MS = 2000;

export interface PendingSave {
  text: string;
  projectPath: string | null;
  automatic: boolean;
}

// Writes one save; true once the text is on disk.
export type SaveFn = (tab: string, save: PendingSave) => Promise<boolean>;

interface Entry extends PendingSave {
  timer: ReturnType<typeof setTimeout> | null;
  // Callers waiting for this save: true once written, false when it was dropped or failed.
  waiting: Array<(saved: boolean) => void>;
}

export class PendingSaves {
  private readonly pending = new Map<string, Entry>();
  // The held paths, one entry per hold ("" holds every file).
  private readonly holds: string[] = [];

  constructor(
    private readonly save: SaveFn,
    private readonly delayMs = AUTO_SAVE_DELAY_MS,
  ) {}

  // An automatic save of `text`, written after the delay unless a newer one replaces it.
  schedule(tab: string, text: string, projectPath: string | null): void {
    const entry = this.replace(tab, { text, projectPath, automatic: true });
    entry.timer = setTimeout(() => this.comeDue(entry), this.delayMs);
  }

  // Writes `text` now, or as soon as no hold covers the tab; answers whether it reached disk.
  saveNow(tab: string, text: string, projectPath: string | null): Promise<boolean> {
    this.replace(tab, { text, projectPath, automatic: false });
    return this.flush(tab);
  }

  cancel(tab: string): void {
    const entry = this.pending.get(tab);
    if (!entry) return;
    this.pending.delete(tab);
    if (entry.timer !== null) clearTimeout(entry.timer);
    for (const done of entry.waiting) done(false);
  }

  // Drops every save of a file at or below `path`.
  cancelIn(path: string): void {
    for (const tab of [...this.pending.keys()]) if (isInChange(tab, path)) this.cancel(tab);
  }

  has(tab: string): boolean {
    return this.pending.has(tab);
  }

  // Writes the tab's pending save now, or as soon as no hold covers it; true when nothing was pending.
  flush(tab: string): Promise<boolean> {
    const entry = this.pending.get(tab);
    if (!entry) return Promise.resolve(true);
    if (entry.timer !== null) clearTimeout(entry.timer);
    entry.timer = null;
    const written = new Promise<boolean>((resolve) => entry.waiting.push(resolve));
    if (!this.isHeld(tab)) void this.write(tab, entry);
    return written;
  }

  // Answers true when every one of them was written.
  flushAll(tabs: readonly string[] = [...this.pending.keys()]): Promise<boolean> {
    return Promise.all(tabs.map((tab) => this.flush(tab))).then((all) => all.every(Boolean));
  }

  hold(path: string): void {
    this.holds.push(path);
  }

  release(path: string): void {
    const at = this.holds.indexOf(path);
    if (at >= 0) this.holds.splice(at, 1);
    for (const [tab, entry] of [...this.pending]) {
      if (entry.timer === null && !this.isHeld(tab)) void this.write(tab, entry);
    }
  }

  // The saves of files at or below `from` now belong to the moved files.
  move(from: string, to: string): void {
    const moved = [...this.pending].filter(([tab]) => renamedId(tab, from, to) !== tab);
    for (const [tab] of moved) this.pending.delete(tab);
    for (const [tab, entry] of moved) this.pending.set(renamedId(tab, from, to), entry);
  }

  private replace(tab: string, save: PendingSave): Entry {
    const before = this.pending.get(tab);
    if (before?.timer != null) clearTimeout(before.timer);
    // Whoever waited for the older text waits for this one, which holds it.
    const entry: Entry = { ...save, timer: null, waiting: before?.waiting ?? [] };
    this.pending.set(tab, entry);
    return entry;
  }

  private async write(tab: string, entry: Entry): Promise<void> {
    if (this.pending.get(tab) !== entry) return;
    this.pending.delete(tab);
    let saved = false;
    try {
      saved = await this.save(tab, entry);
    } finally {
      for (const done of entry.waiting) done(saved);
    }
  }

  private isHeld(tab: string): boolean {
    return this.holds.some((path) => isInChange(tab, path));
  }

  // Timers name their entry, not its path, which a move may have changed meanwhile.
  private comeDue(entry: Entry): void {
    entry.timer = null;
    const tab = [...this.pending].find(([, e]) => e === entry)?.[0];
    if (tab !== undefined && !this.isHeld(tab)) void this.write(tab, entry);
  }
}

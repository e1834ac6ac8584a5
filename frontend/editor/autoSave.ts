// Automatic saving of the editor's tabs: each edit (re)starts its tab's own timer, so edits in two tabs within
// the delay both reach disk. Each pending save remembers the project it belongs to, so one that comes due after
// a project switch still writes the file it was made for. A tab that closes has its pending save written at once.
export const AUTO_SAVE_DELAY_MS = 2000;

export interface PendingSave {
  text: string;
  projectPath: string | null;
}

export type SaveFn = (tab: string, save: PendingSave) => Promise<void>;

export class AutoSaver {
  private readonly pending = new Map<string, PendingSave & { timer: ReturnType<typeof setTimeout> }>();

  constructor(
    private readonly save: SaveFn,
    private readonly delayMs = AUTO_SAVE_DELAY_MS,
  ) {}

  schedule(tab: string, text: string, projectPath: string | null): void {
    this.cancel(tab);
    const timer = setTimeout(() => void this.flush(tab), this.delayMs);
    this.pending.set(tab, { text, projectPath, timer });
  }

  cancel(tab: string): void {
    const entry = this.pending.get(tab);
    if (!entry) return;
    clearTimeout(entry.timer);
    this.pending.delete(tab);
  }

  has(tab: string): boolean {
    return this.pending.has(tab);
  }

  // Writes the tab's pending save now; nothing when none is pending.
  flush(tab: string): Promise<void> {
    const entry = this.pending.get(tab);
    if (!entry) return Promise.resolve();
    this.cancel(tab);
    return this.save(tab, { text: entry.text, projectPath: entry.projectPath });
  }

  flushAll(): Promise<void> {
    return Promise.all([...this.pending.keys()].map((tab) => this.flush(tab))).then(() => {});
  }
}

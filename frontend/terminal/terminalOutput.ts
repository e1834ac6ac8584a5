// The page's one subscription to "terminal-output" and "terminal-exit", handing each event to the view of its
// terminal. A new shell prints its first prompt before any view can be there to see it: output of a terminal
// no view has taken yet is held (the newest HELD_LIMIT units) and handed over when its first view attaches,
// and so is output that arrives while `create_terminal` is still on its way back, before the id is known.
// After a view has attached once, output arriving while no view is attached is dropped, as the panel starts
// its views with empty screens. An exit is remembered, so a view attached later still shows it.
import { listen } from '../base/host';

export interface TerminalOutputSink {
  output(data: string): void;
  exit(): void;
}

export const HELD_LIMIT = 256 * 1024;

class Held {
  chunks: string[] = [];
  size = 0;
  exited = false;

  add(data: string): void {
    this.chunks.push(data);
    this.size += data.length;
    while (this.size > HELD_LIMIT && this.chunks.length > 1) this.size -= this.chunks.shift()!.length;
  }
}

interface Watched {
  sink: TerminalOutputSink | null;
  held: Held | null; // until the first view attaches
  exited: boolean;
}

interface OutputEvent {
  id?: unknown;
  data?: unknown;
}

class TerminalOutputHub {
  private readonly terminals = new Map<string, Watched>();
  private readonly unclaimed = new Map<string, Held>();
  private creations = 0;
  private listening: Promise<void> | null = null;

  // Resolves once both events are listened to; a failed subscription is tried again on the next call.
  start(): Promise<void> {
    this.listening ??= Promise.all([
      listen<OutputEvent>('terminal-output', (p) => this.output(p)),
      listen<OutputEvent>('terminal-exit', (p) => this.exit(p)),
    ]).then(
      () => {},
      (e) => {
        this.listening = null;
        throw e;
      },
    );
    return this.listening;
  }

  // Around one `create_terminal`: while any is on its way, output of unknown ids is kept for them.
  beginCreation(): void {
    this.creations++;
  }

  // `id` is the new terminal's, or null when the creation failed.
  endCreation(id: string | null): void {
    if (id !== null) {
      if (!this.terminals.has(id)) {
        const held = this.unclaimed.get(id) ?? new Held();
        this.terminals.set(id, { sink: null, held, exited: held.exited });
      }
      this.unclaimed.delete(id);
    }
    if (--this.creations === 0) this.unclaimed.clear();
  }

  attach(id: string, sink: TerminalOutputSink): () => void {
    let t = this.terminals.get(id);
    if (!t) this.terminals.set(id, (t = { sink: null, held: null, exited: false }));
    const watched = t;
    watched.sink = sink;
    const held = watched.held;
    watched.held = null;
    for (const chunk of held?.chunks ?? []) sink.output(chunk);
    if (watched.exited) sink.exit();
    return () => {
      if (watched.sink === sink) watched.sink = null;
    };
  }

  forget(id: string): void {
    this.terminals.delete(id);
  }

  private output({ id, data }: OutputEvent): void {
    if (typeof id !== 'string' || typeof data !== 'string') return;
    const t = this.terminals.get(id);
    if (t) {
      if (t.sink) t.sink.output(data);
      else t.held?.add(data);
    } else if (this.creations > 0) this.unclaimedFor(id).add(data);
  }

  private exit({ id }: OutputEvent): void {
    if (typeof id !== 'string') return;
    const t = this.terminals.get(id);
    if (t) {
      t.exited = true;
      t.sink?.exit();
    } else if (this.creations > 0) this.unclaimedFor(id).exited = true;
  }

  private unclaimedFor(id: string): Held {
    let held = this.unclaimed.get(id);
    if (!held) this.unclaimed.set(id, (held = new Held()));
    return held;
  }
}

export const terminalOutput = new TerminalOutputHub();

// Edits of open sources on their way to the compiler copies. A key hands over the stretch it replaced, not the
// file's whole text: the copies splice it into their own text. The notices wait until typing pauses (or until
// something asks the copies about a source, which sends what is pending first), so no key waits for them and a
// burst of keys is sent once.
//
// A stretch is only sent where both copies hold the text it was measured in: the text of the same editor model
// after its previous change. Anything else — a model's first change, a change that did not reach the copies
// (typed while the project was not ready, or into a deleted file), a file the copies learned anew, a text that
// holds characters outside the Basic Multilingual Plane (the editor counts their columns in UTF-16 units, the
// compiler in code points) — sends the whole text instead.
import { isAtOrBelow } from '../project/projectStore';
import * as compilerWorker from './compilerWorkerClient';
import { compilerMain } from './compilerMain';
import type { EditRecord } from './compilerRecords';

// One change of an editor model's text: the stretches it replaced, 0-based, each in the text left by the one
// before it; `seq` counts the model's changes (changeSeq), so a notice that missed one is told apart.
export interface SourceChange {
  model: object;
  seq: number;
  // Null when the change names no usable stretches (the whole text was replaced).
  edits: EditRecord[] | null;
}

// Where the notices go: both copies, told the whole text or the stretches.
export interface SourceSink {
  whole(path: string, text: string): void;
  ranges(path: string, edits: readonly EditRecord[]): void;
}

export type Schedule = (run: () => void) => () => void;

// How long typing must pause before the notices go; a query sends them at once.
export const NOTICE_DELAY_MS = 100;
// Stretches pending for one file beyond which the whole text goes instead.
const MAX_PENDING_EDITS = 200;

export const afterPause: Schedule = (run) => {
  const timer = setTimeout(run, NOTICE_DELAY_MS);
  return () => clearTimeout(timer);
};

// Each editor model's changes, counted as they happen.
const seqs = new WeakMap<object, number>();
export const changeSeq = (model: object): number => seqs.get(model) ?? 0;
export function nextChangeSeq(model: object): number {
  const seq = changeSeq(model) + 1;
  seqs.set(model, seq);
  return seq;
}

const ASTRAL = /[\uD800-\uDFFF]/;

interface Pending {
  text: string;
  // Null: the whole text goes.
  edits: EditRecord[] | null;
}

export function createSourceEdits(sink: SourceSink, schedule: Schedule = afterPause) {
  const pending = new Map<string, Pending>();
  // Per path, the model and change whose text both copies hold once the pending notices are sent; a path
  // missing here has a text the copies may not hold. `astral` marks a text whose columns the two count apart.
  const held = new Map<string, { model: object | null; seq: number; astral: boolean }>();
  let cancel: (() => void) | null = null;

  function flush(): void {
    cancel?.();
    cancel = null;
    const notices = [...pending];
    pending.clear();
    for (const [path, { text, edits }] of notices) {
      if (edits === null) sink.whole(path, text);
      else sink.ranges(path, edits);
    }
  }

  function queue(path: string, next: Pending): void {
    pending.set(path, next);
    if (next.edits !== null && next.edits.length > MAX_PENDING_EDITS) next.edits = null;
    cancel?.();
    cancel = schedule(flush);
  }

  function wholeText(path: string, text: string, model: object | null, seq: number): void {
    held.set(path, { model, seq, astral: ASTRAL.test(text) });
    queue(path, { text, edits: null });
  }

  return {
    // The text after a change, and the change itself when the editor told it.
    change(path: string, text: string, change?: SourceChange): void {
      const before = held.get(path);
      const edits = change?.edits;
      const follows =
        change !== undefined &&
        edits != null &&
        before !== undefined &&
        !before.astral &&
        before.model === change.model &&
        before.seq === change.seq - 1 &&
        !edits.some((e) => ASTRAL.test(e.newText));
      if (!follows) return wholeText(path, text, change?.model ?? null, change?.seq ?? 0);
      held.set(path, { model: change.model, seq: change.seq, astral: false });
      const waiting = pending.get(path);
      if (waiting?.edits === null) queue(path, { text, edits: null });
      else queue(path, { text, edits: [...(waiting?.edits ?? []), ...edits] });
    },
    // Before a query about `path` answered from `model`: the copies are given what is pending and, unless they
    // hold the model's latest text, that text.
    sync(path: string, model: object, text: () => string): void {
      const now = held.get(path);
      if (now?.model !== model || now.seq !== changeSeq(model)) wholeText(path, text(), model, changeSeq(model));
      flush();
    },
    flush,
    // The copies dropped the sources at or below `path` (a file or a folder), or keep them under `to`.
    forget(path: string): void {
      for (const known of [...held.keys()]) if (isAtOrBelow(known, path)) held.delete(known);
    },
    move(from: string, to: string): void {
      for (const [path, state] of [...held]) {
        if (!isAtOrBelow(path, from)) continue;
        held.delete(path);
        held.set(to + path.slice(from.length), state);
      }
    },
    // The project closed: its edits go nowhere, and the next project's copies hold none of the texts.
    drop(): void {
      cancel?.();
      cancel = null;
      pending.clear();
      held.clear();
    },
  };
}

export type SourceEdits = ReturnType<typeof createSourceEdits>;

// The page's edits, for both copies.
const pageEdits = createSourceEdits({
  whole(path, text) {
    compilerWorker.didChangeSource(path, text);
    compilerMain.didChangeSource(path, text);
  },
  ranges(path, edits) {
    compilerWorker.didChangeSourceEdits(path, edits);
    compilerMain.didChangeSourceEdits(path, edits);
  },
});
export const changeSource = pageEdits.change;
export const syncSource = pageEdits.sync;
// Sends the edits that wait for the pause now.
export const flushSourceEdits = pageEdits.flush;
export const forgetSource = pageEdits.forget;
export const moveSource = pageEdits.move;
export const dropSourceEdits = pageEdits.drop;

// Edits of open sources on their way to the compiler copies. Each key hands over the file's whole text; the
// copies take it once per painted frame, after the frame, so no key waits for them before it shows and a burst
// of keys is sent once, with its last text. Whatever asks the copies about a source sends what is pending first.
import * as compilerWorker from './compilerWorkerClient';
import { compilerMain } from './compilerMain';

export type Schedule = (run: () => void) => void;

// The first moment after the next frame is on screen.
export const afterNextPaint: Schedule = (run) => {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(run, 0));
  else setTimeout(run, 0);
};

export function createSourceEdits(send: (path: string, text: string) => void, schedule: Schedule = afterNextPaint) {
  const pending = new Map<string, string>();
  let scheduled = false;

  function flush(): void {
    const edits = [...pending];
    pending.clear();
    for (const [path, text] of edits) send(path, text);
  }

  return {
    change(path: string, text: string): void {
      pending.set(path, text);
      if (scheduled) return;
      scheduled = true;
      schedule(() => {
        scheduled = false;
        flush();
      });
    },
    flush,
    // The project closed: its edits go nowhere.
    drop(): void {
      pending.clear();
    },
  };
}

// The page's edits, for both copies.
const pageEdits = createSourceEdits((path, text) => {
  compilerWorker.didChangeSource(path, text);
  compilerMain.didChangeSource(path, text);
});
export const changeSource = (path: string, text: string) => pageEdits.change(path, text);
// Sends the edits that wait for the next frame now.
export const flushSourceEdits = () => pageEdits.flush();
export const dropSourceEdits = () => pageEdits.drop();

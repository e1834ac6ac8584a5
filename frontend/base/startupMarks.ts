// Start-up marks, each sent once per page load after the frame that shows it has been painted: the second
// animation frame's callback runs once the first one's frame is on screen.
import { reportStartupMark, type StartupMark } from './host';

const sent = new Set<StartupMark>();

const whenPainted = (then: () => void) => requestAnimationFrame(() => requestAnimationFrame(then));

// Settles once the frame that shows what the page has now is on screen (at once where nothing paints).
export function afterPaint(): Promise<void> {
  if (typeof requestAnimationFrame === 'undefined') return Promise.resolve();
  return new Promise((resolve) => whenPainted(resolve));
}

export function markWhenPainted(mark: StartupMark): void {
  if (sent.has(mark) || typeof requestAnimationFrame === 'undefined') return;
  sent.add(mark);
  whenPainted(() => reportStartupMark(mark));
}

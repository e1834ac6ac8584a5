// Start-up marks, each sent once per page load after the frame that shows it has been painted: the second
// animation frame's callback runs once the first one's frame is on screen.
import { reportStartupMark, type StartupMark } from './host';

const sent = new Set<StartupMark>();

export function markWhenPainted(mark: StartupMark): void {
  if (sent.has(mark) || typeof requestAnimationFrame === 'undefined') return;
  sent.add(mark);
  requestAnimationFrame(() => requestAnimationFrame(() => reportStartupMark(mark)));
}

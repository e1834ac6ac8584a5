// Which rows of a long change list are drawn: the visible ones and ten more on each side.

export const ROW_HEIGHT = 24;
// Lists longer than this are drawn virtually; shorter ones are drawn whole.
export const VIRTUAL_THRESHOLD = 30;
export const VIRTUAL_MAX_HEIGHT = 360;
const OVERSCAN = 10;

export interface RowWindow {
  start: number;
  end: number; // exclusive
}

export const INITIAL_WINDOW: RowWindow = { start: 0, end: 50 };

export function isVirtual(count: number): boolean {
  return count > VIRTUAL_THRESHOLD;
}

export function scrollBoxHeight(count: number): number {
  return Math.min(count * ROW_HEIGHT, VIRTUAL_MAX_HEIGHT);
}

export function rowWindow(count: number, scrollTop: number, clientHeight: number): RowWindow {
  return {
    start: Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN),
    end: Math.min(count, Math.ceil((scrollTop + clientHeight) / ROW_HEIGHT) + OVERSCAN),
  };
}

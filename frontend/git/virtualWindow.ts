// Which rows of a long list are drawn: the visible ones and ten more on each side (or as many as asked).
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';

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

export function rowWindow(
  count: number,
  scrollTop: number,
  clientHeight: number,
  rowHeight = ROW_HEIGHT,
  overscan = OVERSCAN,
): RowWindow {
  // A box whose rows just got fewer may still report the old offset; it is about to stop at the new end.
  const top = Math.max(0, Math.min(scrollTop, count * rowHeight - clientHeight));
  return {
    start: Math.max(0, Math.floor(top / rowHeight) - overscan),
    end: Math.min(count, Math.ceil((top + clientHeight) / rowHeight) + overscan),
  };
}

export const sameWindow = (a: RowWindow, b: RowWindow) => a.start === b.start && a.end === b.end;

// The window of a scrolling box of `count` rows, kept up to date on scrolls (once a frame), resizes and new
// counts. `onScrolled` hears the box after each scroll's update.
export function useRowWindow(count: number, rowHeight = ROW_HEIGHT, onScrolled?: (box: HTMLElement) => void) {
  const box = useRef<HTMLDivElement>(null);
  const frame = useRef(0);
  const [shown, setShown] = useState<RowWindow>(INITIAL_WINDOW);
  const update = useCallback(() => {
    const el = box.current;
    if (!el) return;
    const next = rowWindow(count, el.scrollTop, el.clientHeight, rowHeight);
    setShown((w) => (sameWindow(w, next) ? w : next));
  }, [count, rowHeight]);

  // A new count moves the window before the frame is painted (the first one comes from the size observer).
  const counted = useRef(count);
  useLayoutEffect(() => {
    if (counted.current === count) return;
    counted.current = count;
    update();
  }, [count, update]);
  useEffect(() => {
    const el = box.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => update());
    observer.observe(el);
    return () => observer.disconnect();
  }, [update]);
  useEffect(() => () => cancelAnimationFrame(frame.current), []);

  const heard = useRef(onScrolled);
  heard.current = onScrolled;
  const onScroll = () => {
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      update();
      if (box.current) heard.current?.(box.current);
    });
  };
  // Until then a list that shrank (a search typed far down) must not be handed rows it no longer has.
  return { box, shown: clampWindow(shown, count), onScroll };
}

export function clampWindow(w: RowWindow, count: number): RowWindow {
  if (w.end <= count) return w;
  return { start: Math.min(w.start, count), end: count };
}

import { useEffect, useRef, type KeyboardEvent, type MouseEvent } from 'react';
import { DisposableStore, listen } from './disposables';

export interface ResizeHandleProps {
  direction: 'horizontal' | 'vertical';
  onResize(delta: number): void;
  onResizeEnd?(): void;
}

const STEP = 4;

// The page's one splitter: a drag or an arrow key reports signed distances; the end of either is reported once.
export function ResizeHandle({ direction, onResize, onResizeEnd }: ResizeHandleProps) {
  const horizontal = direction === 'horizontal';
  const ref = useRef<HTMLDivElement>(null);
  const callbacks = useRef({ onResize, onResizeEnd });
  callbacks.current = { onResize, onResizeEnd };
  const drag = useRef<{ last: number } | null>(null);

  useEffect(() => {
    const coordinate = (e: globalThis.MouseEvent) => (horizontal ? e.clientX : e.clientY);
    const onMove = (e: globalThis.MouseEvent) => {
      if (!drag.current) return;
      const d = coordinate(e) - drag.current.last;
      if (d === 0) return;
      drag.current.last = coordinate(e);
      callbacks.current.onResize(d);
    };
    const onUp = () => {
      if (!drag.current) return;
      drag.current = null;
      ref.current?.classList.remove('active');
      document.body.style.cursor = '';
      document.body.style.userSelect = '';
      callbacks.current.onResizeEnd?.();
    };
    const listeners = new DisposableStore();
    listeners.add(listen(document, 'mousemove', onMove));
    listeners.add(listen(document, 'mouseup', onUp));
    return () => listeners.dispose();
  }, [horizontal]);

  const onMouseDown = (e: MouseEvent) => {
    e.preventDefault();
    drag.current = { last: horizontal ? e.clientX : e.clientY };
    ref.current?.classList.add('active');
    document.body.style.cursor = horizontal ? 'col-resize' : 'row-resize';
    document.body.style.userSelect = 'none';
  };
  const onKeyDown = (e: KeyboardEvent) => {
    const keys: Record<string, number> = horizontal
      ? { ArrowLeft: -STEP, ArrowRight: STEP }
      : { ArrowUp: -STEP, ArrowDown: STEP };
    const d = keys[e.key];
    if (d === undefined) return;
    e.preventDefault();
    callbacks.current.onResize(d);
    callbacks.current.onResizeEnd?.();
  };

  return (
    <div
      ref={ref}
      role="separator"
      tabIndex={0}
      aria-orientation={horizontal ? 'vertical' : 'horizontal'}
      aria-label={horizontal ? '调整面板宽度' : '调整面板高度'}
      className={horizontal ? 'resize-handle-horizontal' : 'resize-handle-vertical'}
      onMouseDown={onMouseDown}
      onKeyDown={onKeyDown}
    />
  );
}

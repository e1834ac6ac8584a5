import { appWindow, hasHost } from './host';

// The attribute with which a press on an element moves the frameless window and a double click toggles
// maximised and restored.
export const DRAG_REGION_ATTR = 'data-vexorin-drag-region';

// Only the element that itself carries the attribute drags: its children (buttons, texts) keep their clicks.
function inDragRegion(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const value = target.getAttribute(DRAG_REGION_ATTR);
  return value !== null && value !== 'false';
}

export function installDragRegions(): void {
  document.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || e.detail > 1 || !hasHost() || !inDragRegion(e.target)) return;
    appWindow.startDragging().catch(() => {});
  });
  document.addEventListener('dblclick', (e) => {
    if (e.button !== 0 || !hasHost() || !inDragRegion(e.target)) return;
    appWindow.toggleMaximize().catch(() => {});
  });
}

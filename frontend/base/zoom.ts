// Interface zoom: the native zoom through the host when there is one, otherwise a CSS transform of "root".
import { hasHost, invoke } from './host';
import { clampUiScale } from './layoutStore';

export const effectiveZoomPercent = (uiScale: number): number => clampUiScale(Number.isFinite(uiScale) ? uiScale : 100);

// The interface zoom as a factor. Neither way of applying it (the web view's page zoom, the CSS transform) shows
// in window.devicePixelRatio, so whatever draws device pixels itself multiplies it in.
export const zoomFactor = (uiScale: number): number => effectiveZoomPercent(uiScale) / 100;

function rootElement(): HTMLElement | null {
  return document.getElementById('root');
}

export function clearCssZoom(): void {
  const root = rootElement();
  if (!root) return;
  for (const p of ['transform', 'transform-origin', 'width', 'height', 'overflow']) root.style.removeProperty(p);
}

export function applyCssZoom(factor: number): void {
  const root = rootElement();
  if (!root) return;
  if (factor === 1) {
    clearCssZoom();
    return;
  }
  root.style.transform = `scale(${factor})`;
  root.style.transformOrigin = 'top left';
  root.style.width = `${100 / factor}vw`;
  root.style.height = `${100 / factor}vh`;
  root.style.overflow = 'hidden';
}

// Applies one zoom factor; answers a function that undoes what this call changed on the page.
export function applyZoom(factor: number): () => void {
  if (hasHost()) {
    invoke('set_zoom', { scaleFactor: factor }).catch(() => applyCssZoom(factor));
    return () => clearCssZoom();
  }
  applyCssZoom(factor);
  return () => clearCssZoom();
}

import { beforeEach, expect, test } from 'vitest';
import { applyZoom, effectiveZoomPercent } from './zoom';

beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
});

test.each([
  [250, 200],
  [10, 50],
  [150, 150],
  [Number.NaN, 100],
])('uiScale %s zooms to %s percent', (stored, percent) => {
  expect(effectiveZoomPercent(stored)).toBe(percent);
});

test('outside the host the element root is scaled, and undoing clears all five properties', () => {
  const root = document.getElementById('root')!;
  const undo = applyZoom(1.5);
  expect(root.style.transform).toBe('scale(1.5)');
  expect(root.style.transformOrigin).toBe('top left');
  expect(root.style.width).toMatch(/^66\.666+\d*vw$/);
  expect(root.style.height).toMatch(/^66\.666+\d*vh$/);
  expect(root.style.overflow).toBe('hidden');
  undo();
  expect(root.getAttribute('style') ?? '').toBe('');
  applyZoom(1);
  expect(root.getAttribute('style') ?? '').toBe('');
});

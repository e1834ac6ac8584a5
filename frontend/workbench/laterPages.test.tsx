// The later pages as the root shows them: a page whose chunk is in draws in the root's first commit, without a
// fallback before it; the root's own renders pass a shown page by; and a page first drawn before its chunk came
// stays the same page once the chunk is in.
import { act, Suspense, useEffect } from 'react';
import { beforeEach, expect, test, vi } from 'vitest';
import { useTestRoot } from '../base/testRoot';

const counts = vi.hoisted(() => ({ fallback: 0, renders: 0, mounts: 0 }));
vi.mock('./EditorPage', () => ({
  EditorPage: () => {
    counts.renders++;
    useEffect(() => void counts.mounts++, []);
    return <div data-testid="editor-page" />;
  },
}));
vi.mock('../settings/SettingsPage', () => ({ SettingsPage: () => null }));
vi.mock('../docs/DocsPage', () => ({ DocsPage: () => null }));

const root = useTestRoot();
let pages: typeof import('./laterPages');
beforeEach(async () => {
  Object.assign(counts, { fallback: 0, renders: 0, mounts: 0 });
  // Each test starts with no chunk loaded.
  vi.resetModules();
  pages = await import('./laterPages');
});

function Fallback() {
  counts.fallback++;
  return null;
}
const shown = (generation: number) => (
  <Suspense fallback={<Fallback />}>
    <pages.EditorPage />
    <span data-generation={generation} />
  </Suspense>
);

test('a loaded page draws in the first commit, and the root renders pass it by', async () => {
  await pages.preloadLaterPages();
  root.render(shown(1));
  expect(root.container.querySelector('[data-testid="editor-page"]')).not.toBeNull();
  expect(counts.fallback).toBe(0);
  root.render(shown(2));
  expect(root.container.querySelector('[data-generation="2"]')).not.toBeNull();
  expect(counts.renders).toBe(1);
});

test('a page drawn before its chunk came is not mounted again once it is in', async () => {
  await act(async () => {
    root.render(shown(1));
    await pages.preloadLaterPages();
  });
  expect(root.container.querySelector('[data-testid="editor-page"]')).not.toBeNull();
  root.render(shown(2));
  expect(counts.mounts).toBe(1);
  expect(root.container.querySelector('[data-testid="editor-page"]')).not.toBeNull();
});

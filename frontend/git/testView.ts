// Drawing the Git views in tests: `mount` draws a view into a box of its own in the document and `close` takes it
// away again; `$`, `$$` and `flush` look into the document and let pending updates land.
import { act, type ReactElement } from 'react';
import { createRoot } from 'react-dom/client';

export async function mount(view: ReactElement) {
  const box = document.createElement('div');
  document.body.appendChild(box);
  const root = createRoot(box);
  await act(async () => root.render(view));
  await act(async () => {});
  return {
    box,
    close() {
      act(() => root.unmount());
      box.remove();
    },
  };
}

export const flush = () => act(async () => {});
export const $ = (sel: string) => document.querySelector(sel) as HTMLElement | null;
export const $$ = (sel: string) => [...document.querySelectorAll(sel)] as HTMLElement[];

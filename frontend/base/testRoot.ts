// For component tests: a React root in a fresh element of the test document for each test of the file.
import { act, type ReactElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach } from 'vitest';

export interface TestRoot {
  readonly container: HTMLDivElement;
  render(element: ReactElement): void;
}

// Call once at the top level of a test file.
export function useTestRoot(): TestRoot {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  let root: Root | null = null;
  let container: HTMLDivElement | null = null;
  beforeEach(() => {
    container = document.createElement('div');
    document.body.appendChild(container);
    root = createRoot(container);
  });
  afterEach(() => {
    act(() => root?.unmount());
    container?.remove();
    root = container = null;
  });
  return {
    get container() {
      return container!;
    },
    render: (element) => act(() => root!.render(element)),
  };
}

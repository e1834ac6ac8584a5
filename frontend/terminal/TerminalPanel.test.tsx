import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

const calls: Array<[string, Record<string, unknown>]> = [];
let nextId = 1;
vi.mock('../base/host', () => ({
  hasHost: () => true,
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    return cmd === 'create_terminal' ? { id: `t${nextId++}`, title: '' } : null;
  },
  listen: async () => () => {},
}));

const { TerminalPanel } = await import('./TerminalPanel');
const { useTerminalStore } = await import('./terminalStore');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
let root: Root;
let container: HTMLDivElement;
beforeEach(() => {
  calls.length = 0;
  nextId = 1;
  // jsdom draws nothing; the views then fall back to the font-size cell width.
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
  useTerminalStore.setState({ terminals: [], activeTerminalId: null, nextIndex: 1 });
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root.render(<TerminalPanel />));
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const button = (label: string) => container.querySelector<HTMLElement>(`[aria-label="${label}"]`)!;
const tabs = () => [...container.querySelectorAll('[role="tab"]')];
const views = () => [...container.querySelectorAll<HTMLElement>('[data-testid="terminal-view"]')];
const settle = () => act(async () => {});
// The close buttons are icons, which have no click() of their own.
const closeTab = (title: string) =>
  act(() => button(`关闭 ${title}`).dispatchEvent(new MouseEvent('click', { bubbles: true })));

describe('terminal panel', () => {
  test('empty, it offers a new terminal; each new terminal becomes the shown tab', async () => {
    expect(container.textContent).toContain('暂无终端');
    act(() => button('新建终端').click());
    await settle();
    act(() => button('新建终端').click());
    await settle();
    expect(calls.filter(([c]) => c === 'create_terminal')).toEqual([
      ['create_terminal', { shell: 'powershell' }],
      ['create_terminal', { shell: 'powershell' }],
    ]);
    expect(tabs().map((t) => [t.textContent, t.getAttribute('aria-selected')])).toEqual([
      ['终端 1', 'false'],
      ['终端 2', 'true'],
    ]);
    // Both views stay mounted; only the shown one is displayed.
    expect(views().map((v) => getComputedStyle(v).display)).toEqual(['none', 'flex']);
    // The pty is told each view's grid as soon as the view is there.
    expect(calls.filter(([c]) => c === 'resize_terminal').map(([, a]) => a.id)).toEqual(['t1', 't2']);
  });

  test('selecting a tab shows it; its close button closes it without selecting it first', async () => {
    for (let i = 0; i < 3; i++) {
      act(() => button('新建终端').click());
      await settle();
    }
    act(() => (tabs()[0] as HTMLElement).click());
    expect(useTerminalStore.getState().activeTerminalId).toBe('t1');
    closeTab('终端 2');
    await settle();
    expect(calls.at(-1)).toEqual(['close_terminal', { id: 't2' }]);
    expect(tabs().map((t) => t.textContent)).toEqual(['终端 1', '终端 3']);
    expect(useTerminalStore.getState().activeTerminalId).toBe('t1');
    closeTab('终端 1');
    await settle();
    closeTab('终端 3');
    await settle();
    expect(container.textContent).toContain('暂无终端');
  });

  test('an exited terminal keeps its tab, at half opacity', async () => {
    act(() => button('新建终端').click());
    await settle();
    act(() => useTerminalStore.getState().markExited('t1'));
    const title = container.querySelector<HTMLElement>('[data-testid="terminal-tab-title"]')!;
    expect(getComputedStyle(title).opacity).toBe('0.5');
  });
});

import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

const now = new Date();
const entry = (name: string, minutesAgo: number) => ({
  name,
  path: `/home/u/${name}`,
  opened_at: new Date(now.getTime() - minutesAgo * 60_000).toISOString(),
});
let stored = [entry('alpha', 5), entry('beta', 120)];
const calls: Array<[string, Record<string, unknown>]> = [];
vi.mock('../base/host', () => ({
  hasHost: () => true,
  openUrl: () => Promise.resolve(),
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    switch (cmd) {
      case 'get_recent_projects':
        return stored;
      case 'remove_recent_project':
        return (stored = stored.filter((p) => p.path !== args.path));
      case 'add_recent_project':
        return (stored = [
          entry(String(args.path).split('/').pop()!, 0),
          ...stored.filter((p) => p.path !== args.path),
        ]);
      default:
        throw `no ${cmd}`;
    }
  },
  appWindow: { isMaximized: () => Promise.resolve(false), onResized: () => Promise.resolve(() => {}) },
}));

const { WelcomePage } = await import('./WelcomePage');
const { useProjectStore } = await import('./projectStore');
const { useLayoutStore } = await import('../base/layoutStore');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
let root: Root;
let box: HTMLDivElement;
const rows = () => [...document.querySelectorAll('[data-testid="recent-project"]')] as HTMLElement[];
const removeButtons = () => [...document.querySelectorAll('[aria-label="从列表中移除"]')] as HTMLElement[];

beforeEach(async () => {
  calls.length = 0;
  stored = [entry('alpha', 5), entry('beta', 120)];
  useProjectStore.setState({ recentProjects: [], currentProjectPath: null });
  useLayoutStore.setState({ currentPage: 'welcome' });
  box = document.createElement('div');
  document.body.appendChild(box);
  root = createRoot(box);
  await act(async () => root.render(<WelcomePage />));
});
afterEach(() => {
  act(() => root.unmount());
  box.remove();
});

describe('welcome page', () => {
  test('lists the fetched projects with their times; the remove button of the hovered entry removes only it', async () => {
    expect(rows().map((r) => r.textContent)).toEqual(['alpha/home/u/alpha5 分钟前', 'beta/home/u/beta2 小时前']);
    expect(removeButtons()).toHaveLength(0);
    await act(async () => void rows()[1].dispatchEvent(new MouseEvent('mouseover', { bubbles: true })));
    expect(removeButtons()).toHaveLength(1);
    expect(rows()[1].contains(removeButtons()[0])).toBe(true);
    await act(async () => removeButtons()[0].click());
    expect(calls.filter(([c]) => c !== 'get_recent_projects')).toEqual([
      ['remove_recent_project', { path: '/home/u/beta' }],
    ]);
    expect(rows().map((r) => r.textContent)).toEqual(['alpha/home/u/alpha5 分钟前']);
    expect(useLayoutStore.getState().currentPage).toBe('welcome');
  });

  test('opening a recent project moves it to the top as just opened and shows the editor', async () => {
    await act(async () => rows()[1].click());
    expect(useProjectStore.getState().currentProjectPath).toBe('/home/u/beta');
    expect(useLayoutStore.getState().currentPage).toBe('editor');
    expect(useProjectStore.getState().recentProjects.map((p) => p.name)).toEqual(['beta', 'alpha']);
    expect(rows()[0].textContent).toContain('刚刚');
  });

  test('an empty list shows the empty card and no clear button', async () => {
    expect(document.querySelector('[aria-label="清空全部"]')).not.toBeNull();
    await act(async () => useProjectStore.setState({ recentProjects: [] }));
    expect(document.querySelector('[aria-label="清空全部"]')).toBeNull();
    expect(document.querySelector('[data-testid="recent-empty"]')?.textContent).toContain('暂无最近项目');
  });
});

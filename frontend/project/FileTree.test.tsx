import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

const calls: Array<[string, Record<string, unknown>]> = [];
let tree: unknown[] = [];
vi.mock('../base/host', () => ({
  hasHost: () => true,
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    if (cmd === 'read_directory') return tree;
    if (cmd === 'read_file_content') return '';
    return null;
  },
}));

const { useProjectStore } = await import('./projectStore');
const { useLayoutStore } = await import('../base/layoutStore');
const { useAiChatStore } = await import('../ai/aiChatStore');
const { ProjectPanel, useFileTreeParts } = await import('./FileTree');

// The tree as the left sidebar shows it: the panel with the state the sidebar keeps for it.
function TreePanel() {
  return <ProjectPanel parts={useFileTreeParts()} />;
}

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const TREE = [
  {
    id: 'src',
    label: 'src',
    children: [
      { id: 'src/main.vx', label: 'main.vx' },
      { id: 'src/.env', label: '.env' },
    ],
  },
  { id: '基本库', label: '基本库', children: [{ id: '基本库/core.vx', label: 'core.vx' }] },
  { id: 'README.md', label: 'README.md' },
];

let root: Root;
let box: HTMLDivElement;
const flush = () => act(async () => {});
const entry = (id: string) => document.querySelector(`[data-id="${id}"]`) as HTMLElement;
const click = (el: Element) => act(() => (el as HTMLElement).click());
const rightClick = (el: Element) =>
  act(
    () =>
      void el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 4, clientY: 4 })),
  );
const menu = () =>
  [...document.querySelectorAll('[role="menuitem"]')].map((m) => ({
    label: m.querySelector('.MuiListItemText-root')?.textContent,
    disabled: m.getAttribute('aria-disabled') === 'true',
    el: m as HTMLElement,
  }));
const choose = async (label: string) => {
  await click(menu().find((m) => m.label === label)!.el);
  await flush();
};
const input = () => document.querySelector('[data-testid="tree-inline-input"]') as HTMLInputElement | null;
const typeAndPress = async (text: string, key: string) => {
  const el = input()!;
  el.value = text;
  await act(async () => void el.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
  await flush();
};
const issued = (cmd: string) => calls.filter(([c]) => c === cmd).map(([, a]) => a);

beforeEach(async () => {
  calls.length = 0;
  tree = TREE;
  useProjectStore.setState({
    currentProjectPath: '/p',
    fileTree: [],
    clipboard: null,
    openTabs: [],
    openFiles: new Map(),
    activeTab: null,
  });
  useLayoutStore.setState((s) => ({
    leftSidebar: { ...s.leftSidebar, visible: true },
    leftActivePanel: 'project',
    rightActivePanel: 'outline',
    editorSettings: { ...s.editorSettings, stdlibProtection: true },
  }));
  useAiChatStore.getState().clearAttachedFiles();
  box = document.createElement('div');
  document.body.appendChild(box);
  root = createRoot(box);
  await act(async () => root.render(<TreePanel />));
  await flush();
});
afterEach(() => {
  act(() => root.unmount());
  box.remove();
});

describe('file tree', () => {
  test('the sidebar loads the tree; folders expand on click and files open', async () => {
    expect(issued('read_directory')).toEqual([{ path: '/p' }]);
    expect(entry('src/main.vx')).toBeNull();
    await click(entry('src'));
    expect(entry('src').getAttribute('aria-expanded')).toBe('true');
    await click(entry('src/main.vx'));
    await flush();
    expect(useProjectStore.getState().activeTab).toBe('src/main.vx');
  });

  test.each([
    [
      'a protected standard-library file',
      '基本库/core.vx',
      true,
      ['复制', '复制路径', '添加到 AI 上下文', '发送到 AI 对话'],
    ],
    ['the same file with protection off', '基本库/core.vx', false, null],
    ['an ordinary file', 'README.md', true, null],
  ])('%s: enabled items', async (_name, id, protection, enabled) => {
    useLayoutStore.setState((s) => ({ editorSettings: { ...s.editorSettings, stdlibProtection: protection } }));
    await click(entry('基本库'));
    await rightClick(entry(id));
    const items = menu();
    expect(items).toHaveLength(10);
    expect(items.filter((m) => !m.disabled).map((m) => m.label)).toEqual(enabled ?? items.map((m) => m.label));
  });

  test.each([
    ['a file entry pastes into its folder', 'src/main.vx', 'README.md', '/p/src/README.md'],
    ['a top-level file entry pastes into the project folder', 'README.md', 'src/main.vx', '/p/main.vx'],
    ['a folder entry pastes into itself', 'src', 'README.md', '/p/src/README.md'],
  ])('%s', async (_name, target, copied, created) => {
    useProjectStore.getState().copyToClipboard(copied);
    await click(entry('src'));
    await rightClick(entry(target));
    await choose('粘贴');
    expect(issued('create_file')).toEqual([{ path: created }]);
    expect(issued('copy_path')).toEqual([{ src: `/p/${copied}`, dest: created }]);
  });

  test.each([
    ['main.vx', 'main'],
    ['.env', '.env'],
  ])('renaming %s preselects %s', async (label, selected) => {
    await click(entry('src'));
    await rightClick(entry(`src/${label}`));
    await choose('重命名');
    const el = input()!;
    expect(document.activeElement).toBe(el);
    expect(el.value.slice(el.selectionStart!, el.selectionEnd!)).toBe(selected);
  });

  test('a rename to the same name does nothing; a new name renames within the folder', async () => {
    await click(entry('src'));
    await rightClick(entry('src/main.vx'));
    await choose('重命名');
    await typeAndPress('main.vx', 'Enter');
    expect(issued('rename_path')).toEqual([]);
    expect(input()).toBeNull();
    await rightClick(entry('src/main.vx'));
    await choose('重命名');
    await typeAndPress('  app.vx ', 'Enter');
    expect(issued('rename_path')).toEqual([{ oldPath: '/p/src/main.vx', newPath: '/p/src/app.vx' }]);
  });

  test('a new file a/b.vx under src is created with its folders and opened', async () => {
    await rightClick(entry('src'));
    await choose('新建文件');
    expect(entry('__inline_new__')).not.toBeNull();
    await typeAndPress('a/b.vx', 'Enter');
    expect(issued('create_file')).toEqual([{ path: '/p/src/a/b.vx' }]);
    expect(issued('read_file_content')).toEqual([{ path: '/p/src/a/b.vx' }]);
    expect(input()).toBeNull();
  });

  test('an empty new entry losing the focus creates nothing; Escape cancels a rename', async () => {
    await rightClick(document.querySelector('[data-testid="project-panel"]')!);
    await choose('新建文件夹');
    expect(entry('__inline_new_root__')).not.toBeNull();
    await act(async () => input()!.blur());
    expect(input()).toBeNull();
    await rightClick(entry('README.md'));
    await choose('重命名');
    await typeAndPress('other.md', 'Escape');
    expect(input()).toBeNull();
    expect(calls.filter(([c]) => c !== 'read_directory')).toEqual([]);
  });

  test('a refresh that drops an expanded folder drops its id, so a new folder of that name starts closed', async () => {
    await click(entry('src'));
    tree = TREE.slice(1);
    await rightClick(document.querySelector('[data-testid="project-panel"]')!);
    await choose('刷新');
    expect(entry('src')).toBeNull();
    tree = TREE;
    await act(() => useProjectStore.getState().refreshFileTree());
    expect(entry('src').getAttribute('aria-expanded')).toBe('false');
  });

  test('a folder goes to the assistant with a trailing "/" and shows its panel', async () => {
    await rightClick(entry('src'));
    await choose('添加文件夹到 AI 上下文');
    expect(useAiChatStore.getState().attachedFiles).toEqual(['src/']);
    expect(useLayoutStore.getState()).toMatchObject({ rightActivePanel: 'ai', rightSidebar: { visible: true } });
  });

  test("deleting asks first, naming a folder's contents", async () => {
    await rightClick(entry('src'));
    await choose('删除');
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain(
      '确定要删除 "src" 吗？该文件夹下的所有内容都将被删除。此操作不可撤销。',
    );
    const remove = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === '删除')!;
    await click(remove);
    await flush();
    expect(issued('delete_path')).toEqual([{ path: '/p/src' }]);
  });

  test("the empty area's paste is disabled while the clipboard is empty", async () => {
    await rightClick(document.querySelector('[data-testid="project-panel"]')!);
    expect(menu().find((m) => m.label === '粘贴')?.disabled).toBe(true);
  });
});

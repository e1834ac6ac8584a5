import { act } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useTestRoot } from '../base/testRoot';
import type { CodeEditorViewProps } from './CodeEditorView';

// The native side: a small disk behind the file commands; a write can be held back by the test.
const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

// A probe in place of the code editor: it shows its tab model's text and lets the test type as the editor does
// (the editor sets the tab model, then reports the whole text).
const probe = vi.hoisted(() => ({ props: null as CodeEditorViewProps | null, mounts: 0 }));
vi.mock('./CodeEditorView', async () => {
  const { createElement, useEffect } = await import('react');
  return {
    CodeEditorView: (p: CodeEditorViewProps) => {
      probe.props = p;
      useEffect(() => void probe.mounts++, []);
      return createElement('div', { 'data-testid': 'probe', 'data-file': p.fileName }, p.model.getText());
    },
  };
});

const { EditorArea } = await import('./EditorArea');
const { UnsavedChangesDialog } = await import('./UnsavedChangesDialog');
const { resetEditorForTests, useEditorStore } = await import('./editorStore');
const { useProjectStore } = await import('../project/projectStore');
const { useLayoutStore } = await import('../base/layoutStore');
const { useNotificationStore } = await import('../base/notificationStore');
const { useVexorinStore } = await import('./vexorinStore');
const { useOutlineStore } = await import('./outlineStore');
const { useCursorStore } = await import('../base/cursorStore');
const { setSourceNotificationReceiver } = await import('../base/sourceNotifications');
setSourceNotificationReceiver({ didCreateSource() {} });

const root = useTestRoot();
const project = () => useProjectStore.getState();
// Ctrl+S as the page's key handler runs it.
const save = () => void useEditorStore.getState().saveActive();
const initial = {
  project: useProjectStore.getState(),
  layout: useLayoutStore.getState(),
  notifications: useNotificationStore.getState(),
  language: useVexorinStore.getState(),
  outline: useOutlineStore.getState(),
};

let disk: Map<string, string>;
let heldWrites: Array<() => void> | null;

const $ = (sel: string) => root.container.querySelector(sel) as HTMLElement | null;
const $$ = (sel: string) => [...root.container.querySelectorAll(sel)] as HTMLElement[];
const shown = () => $('[data-testid="probe"]')?.textContent ?? null;
const notices = () => useNotificationStore.getState().notifications.map((n) => `${n.type} ${n.title} ${n.message}`);
const tab = (id: string) => $(`[data-tab-id="${id}"]`)!;

async function open(...paths: string[]) {
  for (const path of paths) await act(() => project().openFile(path));
}
function activate(id: string) {
  act(() => project().setActiveTab(id));
}
function type(text: string) {
  act(() => {
    probe.props!.model.setText(text);
    probe.props!.onContentChange(text);
  });
}
const settle = () => act(async () => {});
const editorSettings = (changes: Partial<ReturnType<typeof useLayoutStore.getState>['editorSettings']>) =>
  useLayoutStore.setState((s) => ({ editorSettings: { ...s.editorSettings, ...changes } }));

beforeEach(() => {
  disk = new Map([
    ['/p/a.vx', 'abc'],
    ['/p/b.vx', 'bbb'],
    ['/p/src/c.md', '# c'],
    ['/p/基本库/核心.vx', '类 核心\n结束 类\n'],
  ]);
  heldWrites = null;
  host.reset();
  host.handlers.read_file_content = ({ path }) => {
    const text = disk.get(path as string);
    if (text === undefined) throw `文件不存在: ${path}`;
    return text;
  };
  host.handlers.write_file_content = ({ path, content }) => {
    const write = () => void disk.set(path as string, content as string);
    if (!heldWrites) return write();
    return new Promise<void>((resolve) => heldWrites!.push(() => (write(), resolve())));
  };
  host.handlers.git_diff = () => [];
  useProjectStore.setState(initial.project, true);
  resetEditorForTests();
  useProjectStore.setState({ currentProjectPath: '/p' });
  useLayoutStore.setState(initial.layout, true);
  useNotificationStore.setState(initial.notifications, true);
  useVexorinStore.setState(initial.language, true);
  useOutlineStore.setState(initial.outline, true);
  probe.props = null;
  probe.mounts = 0;
  root.render(
    <>
      <EditorArea />
      <UnsavedChangesDialog />
    </>,
  );
});
afterEach(() => vi.useRealTimers());

describe('unsaved text is never thrown away', () => {
  test('a clean tab takes a change of its stored content that keeps the length', async () => {
    await open('a.vx');
    expect(shown()).toBe('abc');
    const version = probe.props!.modelVersion;
    act(() => project().updateFileContent('a.vx', 'xyz'));
    expect(shown()).toBe('xyz');
    expect(probe.props!.modelVersion).toBe(version + 1);
  });

  test("another tab's stored content changing leaves the edits of this tab alone", async () => {
    editorSettings({ autoSave: false });
    await open('a.vx', 'b.vx');
    activate('a.vx');
    type('abc, edited');
    act(() => project().updateFileContent('b.vx', 'b changed'));
    expect(shown()).toBe('abc, edited');
    activate('b.vx');
    expect(shown()).toBe('b changed');
    activate('a.vx');
    expect(shown()).toBe('abc, edited');
  });

  test('a tab with edits whose file changed on disk keeps its text, is marked and waits for Ctrl+S', async () => {
    vi.useFakeTimers();
    await open('a.vx');
    type('my edit');
    disk.set('/p/a.vx', 'discarded');
    await act(() => project().reloadFile('a.vx'));
    expect(shown()).toBe('my edit');
    expect($('[data-testid="tab-changed-outside"]')).not.toBeNull();
    expect(notices()).toEqual(['warning 文件已在外部更改 a.vx：编辑器保留了未保存的内容，按 Ctrl+S 以保存它']);
    // The pending automatic save does not overwrite what changed on disk, and neither do later edits.
    type('my edit, more');
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(disk.get('/p/a.vx')).toBe('discarded');
    act(save);
    await settle();
    expect(disk.get('/p/a.vx')).toBe('my edit, more');
    expect($('[data-testid="tab-changed-outside"]')).toBeNull();
  });

  test('typing on while a save runs: the saved text coming back is no outside change', async () => {
    editorSettings({ autoSave: false });
    await open('a.vx');
    type('first');
    heldWrites = [];
    act(save);
    await settle();
    type('first and more');
    heldWrites.splice(0).forEach((w) => w());
    await settle();
    expect(disk.get('/p/a.vx')).toBe('first');
    expect(shown()).toBe('first and more');
    expect($('[data-testid="tab-changed-outside"]')).toBeNull();
    expect(notices().filter((n) => n.startsWith('warning'))).toEqual([]);
  });
});

describe('the marks of unsaved text', () => {
  const marked = (id: string) => tab(id).querySelector('[data-unsaved="true"]') !== null;

  test('a tab is marked while its text differs from the saved one: typed back or saved, the mark goes', async () => {
    editorSettings({ autoSave: false });
    await open('a.vx', 'b.vx');
    activate('a.vx');
    type('abcd');
    expect([marked('a.vx'), marked('b.vx')]).toEqual([true, false]);
    type('abc');
    expect(marked('a.vx')).toBe(false);
    type('saved');
    act(save);
    await settle();
    expect(disk.get('/p/a.vx')).toBe('saved');
    expect(marked('a.vx')).toBe(false);
  });

  test('closing a marked tab asks; 取消 keeps it, 不保存 closes it and leaves the file as it was', async () => {
    editorSettings({ autoSave: false });
    await open('a.vx');
    type('unsaved');
    const closeButton = () => tab('a.vx').querySelector<HTMLElement>('[aria-label="关闭 a.vx"]')!;
    const button = (label: string) =>
      [...document.querySelectorAll<HTMLElement>('[data-testid="unsaved-dialog"] button')].find(
        (b) => b.textContent === label,
      )!;
    act(() => closeButton().click());
    await settle();
    expect([...document.querySelectorAll('[data-testid="unsaved-file"]')].map((f) => f.textContent)).toEqual(['a.vx']);
    act(() => button('取消').click());
    await settle();
    expect(project().openTabs).toEqual(['a.vx']);
    expect(probe.props!.model.getText()).toBe('unsaved');
    act(() => closeButton().click());
    await settle();
    act(() => button('不保存').click());
    await settle();
    expect(project().openTabs).toEqual([]);
    expect(disk.get('/p/a.vx')).toBe('abc');
  });

  test('a marked tab whose file was deleted stays, says so, and Ctrl+S writes it again', async () => {
    editorSettings({ autoSave: false });
    host.handlers.delete_path = ({ path }) => void disk.delete(path as string);
    host.handlers.read_directory = () => [];
    await open('a.vx', 'b.vx');
    activate('a.vx');
    type('kept');
    await act(() =>
      project()
        .deletePath('a.vx')
        .then(() => project().deletePath('b.vx')),
    );
    expect(project().openTabs).toEqual(['a.vx']);
    expect(tab('a.vx').querySelector('[data-testid="tab-deleted"]')?.textContent).toBe('已删除');
    act(save);
    await settle();
    expect(disk.get('/p/a.vx')).toBe('kept');
    expect(tab('a.vx').querySelector('[data-testid="tab-deleted"]')).toBeNull();
  });
});

describe('automatic saving', () => {
  test('edits in two tabs within 2 s both reach disk', async () => {
    vi.useFakeTimers();
    await open('a.vx', 'b.vx');
    activate('a.vx');
    type('A edited');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    activate('b.vx');
    type('B edited');
    await act(() => vi.advanceTimersByTimeAsync(1999));
    expect(disk.get('/p/a.vx')).toBe('A edited');
    expect(disk.get('/p/b.vx')).toBe('bbb');
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(disk.get('/p/b.vx')).toBe('B edited');
    expect(notices()).toEqual([]);
  });

  test('closing a tab writes its pending save at once', async () => {
    vi.useFakeTimers();
    await open('a.vx', 'b.vx');
    activate('a.vx');
    type('written on close');
    act(() => project().closeFile('a.vx'));
    await settle();
    expect(disk.get('/p/a.vx')).toBe('written on close');
  });

  test('an edit that brings the text back to the stored one saves nothing', async () => {
    vi.useFakeTimers();
    await open('a.vx');
    type('abcd');
    type('abc');
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(host.cmds()).not.toContain('write_file_content');
  });
});

describe('notifications follow their settings', () => {
  test.each<[string, { onSave?: boolean; onAuto?: boolean; fails?: boolean; auto: boolean }, string[]]>([
    ['Ctrl+S', { auto: false }, ['success 文件已保存 a.vx']],
    ['Ctrl+S without its notification', { onSave: false, auto: false }, []],
    ['an automatic save', { auto: true }, []],
    ['an automatic save with its notification', { onAuto: true, auto: true }, ['success 自动保存 a.vx']],
    ['a failed Ctrl+S', { fails: true, auto: false }, ['error 保存失败 a.vx']],
  ])('%s', async (_name, { onSave = true, onAuto = false, fails = false, auto }, expected) => {
    vi.useFakeTimers();
    useNotificationStore.setState({ notifyOnSave: onSave, notifyOnAutoSave: onAuto });
    editorSettings({ autoSave: auto });
    if (fails) host.handlers.write_file_content = () => Promise.reject('写入文件失败: 只读文件系统 (os error 30)');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await open('a.vx');
    type('changed');
    if (auto) await act(() => vi.advanceTimersByTimeAsync(2000));
    else act(save);
    await settle();
    expect(notices()).toEqual(expected);
    if (!fails) expect(disk.get('/p/a.vx')).toBe('changed');
  });

  test('a standard-library file is shown read-only and Ctrl+S writes nothing', async () => {
    await open('基本库/核心.vx');
    expect(probe.props!.readOnly).toBe(true);
    act(save);
    await settle();
    expect(host.cmds()).not.toContain('write_file_content');
    expect(notices()).toEqual([]);
    editorSettings({ stdlibProtection: false });
    await settle();
    expect(probe.props!.readOnly).toBe(false);
  });
});

test('edits reach the compiler only while the language store is ready; automatic saving works either way', async () => {
  vi.useFakeTimers();
  const syncSource = vi.fn();
  const requestLintFile = vi.fn();
  useVexorinStore.setState({ syncSource, requestLintFile });
  await open('a.vx', 'src/c.md');
  activate('a.vx');
  type('not ready yet');
  expect(syncSource).not.toHaveBeenCalled();
  act(() => useVexorinStore.setState({ ready: true }));
  type('ready');
  activate('src/c.md');
  type('# markdown');
  expect(syncSource.mock.calls).toEqual([['a.vx', 'ready', undefined]]);
  expect(requestLintFile.mock.calls).toEqual([['a.vx']]);
  await act(() => vi.advanceTimersByTimeAsync(2000));
  expect(disk.get('/p/a.vx')).toBe('ready');
  expect(disk.get('/p/src/c.md')).toBe('# markdown');
});

describe('tabs, breadcrumbs and the empty state', () => {
  const crumbs = () => $$('[data-testid="breadcrumb"]').map((c) => c.textContent);

  test('the empty state shows without tabs and again once the only tab is closed', async () => {
    expect($('[data-testid="editor-empty"]')?.textContent).toBe('打开一个文件开始编辑');
    expect($('[data-testid="editor-tabs"]')).toBeNull();
    await open('a.vx');
    expect($('[data-testid="editor-empty"]')).toBeNull();
    act(() => tab('a.vx').querySelector<HTMLElement>('[aria-label="关闭 a.vx"]')!.click());
    await settle();
    expect($('[data-testid="editor-empty"]')).not.toBeNull();
  });

  test('one editor shows every text tab: opening and switching tabs only hands it another file', async () => {
    await open('a.vx', 'b.vx', 'src/c.md');
    activate('a.vx');
    expect(shown()).toBe('abc');
    expect(probe.mounts).toBe(1);
  });

  test('a close button closes its own tab without activating it', async () => {
    await open('a.vx', 'b.vx');
    const button = tab('a.vx').querySelector<HTMLElement>('[role="button"][aria-label="关闭 a.vx"]')!;
    act(() => button.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    await settle();
    expect(project().openTabs).toEqual(['b.vx']);
    expect(project().activeTab).toBe('b.vx');
  });

  test('the tab menu: enabled entries by position, and its actions', async () => {
    await open('a.vx', 'b.vx', 'src/c.md');
    const menuOf = (id: string) => {
      act(() => tab(id).dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 10, clientY: 10 })));
      return [...document.querySelectorAll('[data-testid="context-menu"] [role="menuitem"]')] as HTMLElement[];
    };
    const disabled = (items: HTMLElement[]) =>
      items.filter((i) => i.getAttribute('aria-disabled') === 'true').map((i) => i.textContent);
    expect(disabled(menuOf('src/c.md'))).toEqual(['关闭右侧']);
    act(() =>
      (document.activeElement as HTMLElement).dispatchEvent(
        new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }),
      ),
    );
    const items = menuOf('a.vx');
    expect(disabled(items)).toEqual([]);
    act(() => items.find((i) => i.textContent === '关闭右侧')!.click());
    await settle();
    expect(project().openTabs).toEqual(['a.vx']);
  });

  test('a diff tab is titled by its file, shows the diff view and no breadcrumbs', async () => {
    act(() => project().openDiffTab('src/a.vx', false));
    await settle();
    expect(tab('diff://working/src/a.vx').textContent).toContain('a.vx');
    expect($('[data-testid="git-diff-view"]')).not.toBeNull();
    expect($('[data-testid="breadcrumbs"]')).toBeNull();
    expect(host.argsOf('git_diff')).toEqual([{ path: '/p', filePath: 'src/a.vx', staged: false }]);
  });

  test('breadcrumbs: the path, then the class and the method around the cursor', async () => {
    const range = (startLine: number, startCol: number, endLine: number, endCol: number) => ({
      startLine,
      startCol,
      endLine,
      endCol,
    });
    const method = {
      element: { kind: 3, name: '加一', detail: '', range: range(3, 1, 6, 7), identifierRange: range(3, 4, 3, 6) },
      children: [],
    };
    const elements = [
      {
        element: { kind: 1, name: '计数器', detail: '', range: range(0, 0, 8, 2), identifierRange: range(0, 2, 0, 5) },
        children: [method],
      },
    ];
    const refresh = vi.fn(async (path: string) => useOutlineStore.setState({ cachedFile: path, elements }));
    useOutlineStore.setState({ refresh });
    disk.set('/p/src/计数器.vx', '');
    act(() => useVexorinStore.setState({ ready: true }));
    await open('src/计数器.vx');
    act(() => useCursorStore.getState().setCursorPosition(5, 3));
    expect(refresh).toHaveBeenCalledWith('src/计数器.vx');
    expect(crumbs()).toEqual(['src', '计数器.vx', '计数器', '加一']);
    act(() => useCursorStore.getState().setCursorPosition(9, 1));
    expect(crumbs()).toEqual(['src', '计数器.vx', '计数器']);
    // Another file: the outline of the 岚枢 file no longer counts, and a Markdown file clears it.
    await open('src/c.md');
    expect(crumbs()).toEqual(['src', 'c.md']);
    expect(useOutlineStore.getState().cachedFile).toBeNull();
  });

  test('only the tab that just opened enters with the animation, for 250 ms', async () => {
    // The animation's clock is the test's, so a slow machine cannot end it before the check.
    vi.useFakeTimers();
    await open('a.vx');
    expect(tab('a.vx').classList.contains('tab-enter-active')).toBe(false);
    await open('b.vx');
    expect(tab('b.vx').classList.contains('tab-enter-active')).toBe(true);
    await open('src/c.md');
    expect(tab('b.vx').classList.contains('tab-enter-active')).toBe(false);
    expect(tab('src/c.md').classList.contains('tab-enter-active')).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(250));
    expect(tab('src/c.md').classList.contains('tab-enter-active')).toBe(false);
  });
});

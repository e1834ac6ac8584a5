import React, { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

const calls: Array<[string, Record<string, unknown>]> = [];
vi.mock('../base/host', () => ({
  hasHost: () => true,
  invoke: (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    return cmd === 'read_file_content' ? Promise.resolve('text') : Promise.reject('not here');
  },
  listen: () => Promise.resolve(() => {}),
  appWindow: {
    isMaximized: () => Promise.resolve(false),
    onResized: () => Promise.resolve(() => {}),
    minimize: () => Promise.resolve(),
    toggleMaximize: () => Promise.resolve(),
    close: () => Promise.resolve(),
  },
}));

const { ContextMenu } = await import('../base/ContextMenu');
type MenuPosition = import('../base/ContextMenu').MenuPosition;
const escape = () => new KeyboardEvent('keydown', { key: 'Escape', bubbles: true });
const { ProblemsList } = await import('./ProblemsList');
const { useVexorinStore } = await import('../editor/vexorinStore');
const { useProjectStore } = await import('../project/projectStore');
const { TitleBar, projectDisplayName } = await import('./TitleBar');
const { useEditorStore } = await import('../editor/editorStore');
const { PageErrorBoundary } = await import('./PageErrorBoundary');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
let root: Root;
let host: HTMLDivElement;
beforeEach(() => {
  calls.length = 0;
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});
const render = (el: React.ReactElement) => act(() => root.render(el));
const click = (el: Element | null | undefined) => act(() => (el as HTMLElement).click());

describe('context menu', () => {
  const items = [
    { id: 'cut', label: '剪切', shortcut: 'Ctrl+X' },
    { id: 'paste', label: '粘贴', disabled: true, dividerAfter: true },
    { id: 'delete', label: '删除', dividerAfter: true },
  ];
  const menuItems = () => [...document.querySelectorAll('[role="menuitem"]')];

  test('entries in order; a choice closes first and reports once; a disabled entry reports nothing', () => {
    const events: string[] = [];
    const onClose = () => events.push('close');
    const onAction = (id: string) => events.push('action ' + id);
    render(<ContextMenu items={items} position={{ mouseX: 10, mouseY: 10 }} onClose={onClose} onAction={onAction} />);
    expect(menuItems().map((e) => e.textContent)).toEqual(['剪切Ctrl+X', '粘贴', '删除']);
    expect(document.querySelectorAll('[data-testid="context-menu"] hr')).toHaveLength(2);
    click(menuItems()[1]);
    expect(events).toEqual([]);
    click(menuItems()[2]);
    expect(events).toEqual(['close', 'action delete']);
  });

  test('the focus: back where it was when the menu closes, unless the chosen entry moves it', () => {
    const opener = document.createElement('textarea');
    const box = document.createElement('input');
    document.body.append(opener, box);
    function Owner({ onAction }: { onAction(id: string): void }) {
      const [position, setPosition] = React.useState<MenuPosition | null>({ mouseX: 10, mouseY: 10 });
      return <ContextMenu items={items} position={position} onClose={() => setPosition(null)} onAction={onAction} />;
    }
    const cases: Array<[string, () => void, (id: string) => void, Element]> = [
      ['Escape', () => act(() => void menuItems()[0].dispatchEvent(escape())), () => {}, opener],
      ['an entry that leaves the focus', () => click(menuItems()[0]), () => {}, opener],
      ['an entry that focuses a box', () => click(menuItems()[0]), () => box.focus(), box],
    ];
    for (const [what, close, onAction, focused] of cases) {
      opener.focus();
      render(<Owner key={what} onAction={onAction} />);
      expect(document.activeElement, what).not.toBe(opener);
      close();
      expect(document.activeElement, what).toBe(focused);
      render(<></>);
    }
    opener.remove();
    box.remove();
  });

  test('the window losing focus closes an open menu', () => {
    const onClose = vi.fn();
    render(<ContextMenu items={items} position={{ mouseX: 10, mouseY: 10 }} onClose={onClose} onAction={() => {}} />);
    act(() => void window.dispatchEvent(new Event('blur')));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test('self-contained: the handler opens it at the pointer and a choice closes it', () => {
    const onAction = vi.fn();
    render(
      <ContextMenu items={items} onAction={onAction}>
        {(onContextMenu) => <div data-testid="owner" onContextMenu={onContextMenu} />}
      </ContextMenu>,
    );
    expect(menuItems()).toHaveLength(0);
    act(
      () =>
        void document
          .querySelector('[data-testid="owner"]')!
          .dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 5, clientY: 6 })),
    );
    expect(menuItems()).toHaveLength(3);
    click(menuItems()[0]);
    expect(onAction).toHaveBeenCalledWith('cut');
  });
});

describe('problems list', () => {
  const d = (uri: string, level: 'error' | 'warning', startLine: number, startCol: number) => ({
    uri,
    level,
    startLine,
    startCol,
    endLine: startLine,
    endCol: startCol + 1,
    message: `${level}@${uri}`,
    key: 'k',
  });
  beforeEach(() => {
    useProjectStore.setState({
      currentProjectPath: '/p',
      openTabs: [],
      openFiles: new Map(),
      activeTab: null,
      pendingGoto: null,
    });
    useVexorinStore.setState({
      ready: true,
      errorCount: 1,
      warningCount: 1,
      diagnostics: { 'src/a.vx': [d('src/a.vx', 'error', 4, 2)], 'main.vx': [d('main.vx', 'warning', 0, 0)] },
    });
  });

  test('a row opens its file and asks the editor for its position', async () => {
    render(<ProblemsList />);
    const rows = [...document.querySelectorAll('[data-testid="problem-row"]')];
    expect(rows.map((r) => r.textContent)).toEqual(['warning@main.vx[1:1]', 'error@src/a.vx[5:3]']);
    await act(async () => (rows[1] as HTMLElement).click());
    expect(calls).toEqual([['read_file_content', { path: '/p/src/a.vx' }]]);
    expect(useProjectStore.getState()).toMatchObject({ activeTab: 'src/a.vx', pendingGoto: { line: 5, col: 3 } });
  });

  test('collapse all, then one header click expands only that group', () => {
    render(<ProblemsList />);
    click(document.querySelector('[aria-label="全部折叠"]'));
    expect(document.querySelectorAll('[data-testid="problem-row"]')).toHaveLength(0);
    click(document.querySelectorAll('[data-testid="problem-group"]')[1]);
    const groups = [...document.querySelectorAll('[data-testid="problem-group"]')].map((g) =>
      g.getAttribute('aria-expanded'),
    );
    expect(groups).toEqual(['false', 'true']);
    expect(document.querySelectorAll('[data-testid="problem-row"]')).toHaveLength(1);
  });

  test.each([
    [false, {}, '编译器未就绪'],
    [true, {}, '没有检测到问题'],
  ])('ready %s with no diagnostics reads the note', (ready, diagnostics, text) => {
    useVexorinStore.setState({ ready, diagnostics });
    render(<ProblemsList />);
    expect(document.querySelector('[data-testid="problems-list"]')!.textContent).toBe(text);
  });
});

describe('title bar', () => {
  test.each([
    [null, '未打开项目'],
    ['/home/u/demo', 'demo'],
    ['C:\\work\\proj', 'proj'],
    ['/home/u/demo/', '未命名项目'],
  ])('project %s is shown as %s', (path, name) => {
    expect(projectDisplayName(path)).toBe(name);
  });

  const recent = (n: number) => Array.from({ length: n }, (_, i) => ({ name: `p${i}`, path: `/p${i}`, opened_at: '' }));
  const openMenu = () => click(document.querySelector('[data-testid="project-button"]'));
  const entries = () => [...document.querySelectorAll('[role="menuitem"]')].map((e) => e.textContent);

  test('the project menu lists the first five other recent projects under a disabled header', () => {
    useProjectStore.setState({ currentProjectPath: '/p0', recentProjects: recent(9) });
    render(<TitleBar />);
    openMenu();
    expect(entries()).toEqual(['打开项目...', '返回欢迎页', '最近项目', 'p1/p1', 'p2/p2', 'p3/p3', 'p4/p4', 'p5/p5']);
    expect(document.querySelector('[role="menuitem"][aria-disabled="true"]')!.textContent).toBe('最近项目');
  });

  test('保存, 撤销 and 重做 act on the active editor tab, and on nothing without one', async () => {
    const history: string[] = [];
    useEditorStore.getState().attachEditor({
      undo: () => history.push('undo'),
      redo: () => history.push('redo'),
      run: (command) => history.push(command),
    });
    useProjectStore.setState({ currentProjectPath: '/p', openTabs: [], activeTab: null });
    render(<TitleBar />);
    const press = async () => {
      for (const label of ['保存', '撤销', '重做']) click(document.querySelector(`[aria-label="${label}"]`));
      await act(async () => {});
    };
    const writes = () => calls.filter(([c]) => c === 'write_file_content');
    await press();
    act(() => useProjectStore.getState().openDiffTab('a.vx', false));
    await press();
    expect([writes(), history]).toEqual([[], []]);
    await act(() => useProjectStore.getState().openFile('a.vx'));
    await press();
    expect(writes()).toEqual([['write_file_content', { path: '/p/a.vx', content: 'text' }]]);
    expect(history).toEqual(['undo', 'redo']);
  });

  test('with only the current project there is no recent part', () => {
    useProjectStore.setState({ currentProjectPath: '/p0', recentProjects: recent(1) });
    render(<TitleBar />);
    openMenu();
    expect(entries()).toEqual(['打开项目...', '返回欢迎页']);
    expect(document.querySelectorAll('[role="menu"] hr')).toHaveLength(0);
  });
});

test('an error while drawing shows the 出错了 panel with the error and a reload button, not a blank page', () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const Broken = () => {
    throw new TypeError("Cannot read properties of null (reading 'visible')");
  };
  render(
    <PageErrorBoundary>
      <Broken />
    </PageErrorBoundary>,
  );
  const panel = host.querySelector('[data-testid="page-error"]')!;
  expect(panel.textContent).toContain('出错了');
  expect(panel.textContent).toContain("Cannot read properties of null (reading 'visible')");
  expect(panel.querySelector('button')!.textContent).toBe('重新加载');
  vi.restoreAllMocks();
});

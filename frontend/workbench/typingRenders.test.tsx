// The panels beside the editor while a file is typed in: a key, a move of the cursor within one method and a lint
// result that changes nothing they show draw none of them again, the status bar included (its cursor text is
// written into its own text node).
import { act, Profiler } from 'react';
import { beforeEach, expect, test, vi } from 'vitest';
import { useTestRoot } from '../base/testRoot';
import type { CodeEditorViewProps } from '../editor/CodeEditorView';
import type { ElementNode } from '../editor/compilerRecords';

const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

// Renders of the editor area's parts: the real components, each in a profiler that counts the commits of its
// subtree (its own subscriptions' too); the code editor is a probe.
const renders = vi.hoisted(() => ({
  editor: 0,
  tabBar: 0,
  breadcrumbs: 0,
  typography: 0,
  props: null as CodeEditorViewProps | null,
}));
// The page's texts in items: the status bar draws each of its items as one.
vi.mock('@mui/material', async (original) => {
  const material = await original<typeof import('@mui/material')>();
  const { Typography } = material;
  return {
    ...material,
    Typography: (p: Parameters<typeof Typography>[0]) => {
      renders.typography++;
      return <Typography {...p} />;
    },
  };
});
vi.mock('../editor/CodeEditorView', () => ({
  CodeEditorView: (p: CodeEditorViewProps) => {
    renders.editor++;
    renders.props = p;
    return null;
  },
}));
vi.mock('../editor/TabBar', async (original) => {
  const { TabBar } = await original<typeof import('../editor/TabBar')>();
  return {
    TabBar: (p: Parameters<typeof TabBar>[0]) => (
      <Profiler id="tabs" onRender={() => renders.tabBar++}>
        <TabBar {...p} />
      </Profiler>
    ),
  };
});
vi.mock('../editor/Breadcrumbs', async (original) => {
  const { Breadcrumbs } = await original<typeof import('../editor/Breadcrumbs')>();
  return {
    Breadcrumbs: (p: Parameters<typeof Breadcrumbs>[0]) => (
      <Profiler id="crumbs" onRender={() => renders.breadcrumbs++}>
        <Breadcrumbs {...p} />
      </Profiler>
    ),
  };
});

// The worker answers the outline afresh each time (new objects, the same elements); notices go nowhere.
const range = (startLine: number, startCol: number, endLine: number, endCol: number) => ({
  startLine,
  startCol,
  endLine,
  endCol,
});
const element = (kind: number, name: string, line: number, end: number, children: ElementNode[] = []) => ({
  element: { kind, name, detail: '', range: range(line, 0, end, 4), identifierRange: range(line, 3, line, 5) },
  children,
});
const OUTLINE: ElementNode[] = [
  element(1, '计数器', 0, 40, [element(2, '计数', 1, 1), element(3, '增加', 2, 30), element(3, '清零', 31, 38)]),
];
vi.mock('../editor/compilerWorkerClient', async (original) => ({
  ...(await original<typeof import('../editor/compilerWorkerClient')>()),
  sourceElements: async () => structuredClone(OUTLINE),
  didChangeSource: () => {},
  didChangeSourceEdits: () => {},
}));

const { EditorArea } = await import('../editor/EditorArea');
const { OutlinePanel } = await import('./OutlinePanel');
const { StatusBar } = await import('./StatusBar');
const { resetEditorForTests } = await import('../editor/editorStore');
const { useProjectStore } = await import('../project/projectStore');
const { useVexorinStore } = await import('../editor/vexorinStore');
const { useCursorStore } = await import('../base/cursorStore');

const root = useTestRoot();
const settle = () => act(async () => {});

beforeEach(() => {
  host.reset();
  host.handlers.read_file_content = () => '类 计数器\n'.repeat(40);
  host.handlers.git_repo_info = () => ({ is_repo: false });
  resetEditorForTests();
  useProjectStore.setState({ currentProjectPath: '/p' });
  useVexorinStore.setState({ ready: true });
});

test('typing, moving within a method and an unchanged lint result draw no panel again', async () => {
  let outlineCommits = 0;
  let statusCommits = 0;
  root.render(
    <>
      <EditorArea />
      <Profiler id="outline" onRender={() => outlineCommits++}>
        <OutlinePanel />
      </Profiler>
      <Profiler id="status" onRender={() => statusCommits++}>
        <StatusBar />
      </Profiler>
    </>,
  );
  await act(() => useProjectStore.getState().openFile('src/计数器.vx'));
  act(() => useCursorStore.getState().setCursorPosition(10, 1));
  await settle();
  expect(root.container.querySelectorAll('[data-testid="outline-list"] [data-kind]')).toHaveLength(4);
  expect([...root.container.querySelectorAll('[data-testid="breadcrumb"]')].map((b) => b.textContent)).toEqual([
    'src',
    '计数器.vx',
    '计数器',
    '增加',
  ]);
  // The first key marks the tab unsaved; from then on a key only changes the editor's text.
  const type = (text: string) =>
    act(() => {
      renders.props!.model.setText(text);
      renders.props!.onContentChange(text);
    });
  type('类 计数器 1\n');
  Object.assign(renders, { editor: 0, tabBar: 0, breadcrumbs: 0, typography: 0 });
  outlineCommits = 0;
  statusCommits = 0;
  for (let key = 2; key <= 13; key++) {
    type(`类 计数器 ${key}\n`);
    act(() => useCursorStore.getState().setCursorPosition(10, key));
    // Every few keys a file lint ends with the same findings, and the outline is asked again.
    if (key % 4 === 0) {
      act(() =>
        useVexorinStore.setState((s) => ({
          diagnostics: { ...s.diagnostics },
          diagnosticsVersion: s.diagnosticsVersion + 1,
        })),
      );
      await settle();
    }
  }
  expect({ ...renders, props: undefined, outlineCommits, statusCommits }).toEqual({
    editor: 0,
    tabBar: 0,
    breadcrumbs: 0,
    typography: 0,
    props: undefined,
    outlineCommits: 0,
    statusCommits: 0,
  });
  expect(root.container.querySelector('[data-testid="status-cursor"]')!.textContent).toBe('行 10, 列 13');
  // A move into another method is drawn.
  act(() => useCursorStore.getState().setCursorPosition(33, 2));
  expect(renders.breadcrumbs).toBe(1);
  expect(root.container.querySelectorAll('[data-testid="breadcrumb"]')[3].textContent).toBe('清零');
});

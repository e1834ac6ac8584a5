// The 出错了 panel keeps the editor's unsaved text: the window's close request and the panel's reload both ask
// about it in the panel itself, since the page's own dialog is no longer drawn.
import React, { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';

const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

const { fakeDisk } = await import('../base/testdata/fakeDisk');
const { useProjectStore } = await import('../project/projectStore');
const { useEditorStore, resetEditorForTests } = await import('../editor/editorStore');
const { useLayoutStore } = await import('../base/layoutStore');
const { PageErrorBoundary } = await import('./PageErrorBoundary');
const { answerCloseRequest } = await import('./windowClose');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
const initial = { project: useProjectStore.getState(), layout: useLayoutStore.getState() };
let disk: ReturnType<typeof fakeDisk>;
let root: Root;
let container: HTMLDivElement;
const reload = vi.fn();

const Broken = (): React.ReactElement => {
  throw new Error('drawing failed');
};
const button = (label: string) =>
  [...container.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement | undefined;
const listed = () => [...container.querySelectorAll('[data-testid="unsaved-file"]')].map((f) => f.textContent);
const click = (label: string) => act(async () => button(label)!.click());

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  reload.mockClear();
  host.reset();
  disk = fakeDisk(host, { '/p/a.vx': 'A' });
  host.handlers['plugin:window|hold_close'] = () => null;
  host.handlers['plugin:window|destroy'] = () => null;
  useProjectStore.setState(initial.project, true);
  useLayoutStore.setState(initial.layout, true);
  useLayoutStore.getState().setEditorSettings({ autoSave: false });
  resetEditorForTests();
  useProjectStore.setState({ currentProjectPath: '/p' });
  await useProjectStore.getState().openFile('a.vx');
  useEditorStore.getState().tabs.get('a.vx')!.model.setText('A edited');
  useEditorStore.getState().contentChanged('A edited');

  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  act(() =>
    root.render(
      <PageErrorBoundary reload={reload}>
        <Broken />
      </PageErrorBoundary>,
    ),
  );
  expect(container.textContent).toContain('drawing failed');
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

test('a close request asks in the panel: 取消 keeps the window, 保存 writes the file and closes it', async () => {
  let closing = act(() => answerCloseRequest());
  await vi.waitFor(() => expect(listed()).toEqual(['a.vx']));
  await click('取消');
  await closing;
  expect(host.cmds()).not.toContain('plugin:window|destroy');
  expect(button('重新加载')).toBeDefined();

  closing = act(() => answerCloseRequest());
  await vi.waitFor(() => expect(listed()).toEqual(['a.vx']));
  await click('保存');
  await closing;
  expect(disk.files.get('/p/a.vx')).toBe('A edited');
  expect(host.cmds()).toContain('plugin:window|destroy');
});

test('the reload asks about unsaved text first: 取消 stays, 不保存 reloads and leaves the disk alone', async () => {
  await click('重新加载');
  expect(listed()).toEqual(['a.vx']);
  await click('取消');
  expect(reload).not.toHaveBeenCalled();
  await click('重新加载');
  await click('不保存');
  expect(reload).toHaveBeenCalledOnce();
  expect(disk.files.get('/p/a.vx')).toBe('A');
});

test('with nothing unsaved the reload goes at once', async () => {
  await act(() => useEditorStore.getState().saveActive());
  await click('重新加载');
  expect(listed()).toEqual([]);
  expect(reload).toHaveBeenCalledOnce();
});

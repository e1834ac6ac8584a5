// Every way tabs go: what is asked, and what is on disk after each answer.
import { beforeEach, describe, expect, test, vi } from 'vitest';
import type { LeaveAnswer } from '../editor/editorStore';

const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

const { fakeDisk } = await import('../base/testdata/fakeDisk');
const { useProjectStore } = await import('../project/projectStore');
const { useEditorStore, resetEditorForTests } = await import('../editor/editorStore');
const { useLayoutStore } = await import('../base/layoutStore');
const { useNotificationStore } = await import('../base/notificationStore');
const { backToWelcome, openProjectAt } = await import('./projectMenu');
const { answerCloseRequest } = await import('./windowClose');

const project = () => useProjectStore.getState();
const editor = () => useEditorStore.getState();
const initial = {
  project: useProjectStore.getState(),
  layout: useLayoutStore.getState(),
  notifications: useNotificationStore.getState(),
};
let disk: ReturnType<typeof fakeDisk>;

// Typing into the active tab as the code editor does: its model first, then the whole text reported.
function type(text: string) {
  editor().tabs.get(project().activeTab!)!.model.setText(text);
  editor().contentChanged(text);
}

// Resolves with the files of the next question the editor asks, or null when `flow` ends without one.
function questionOf(flow: Promise<unknown>): Promise<string[] | null> {
  return new Promise((resolve) => {
    const stop = useEditorStore.subscribe((s) => {
      if (s.question) {
        stop();
        resolve(s.question);
      }
    });
    void flow.then(() => {
      stop();
      resolve(null);
    });
  });
}

beforeEach(async () => {
  host.reset();
  disk = fakeDisk(host, { '/p/a.vx': 'A', '/p/b.vx': 'B', '/p/c.vx': 'C' });
  host.handlers.add_recent_project = () => [];
  host.handlers['plugin:window|hold_close'] = () => null;
  host.handlers['plugin:window|destroy'] = () => null;
  useProjectStore.setState(initial.project, true);
  useLayoutStore.setState(initial.layout, true);
  useNotificationStore.setState(initial.notifications, true);
  resetEditorForTests();
  useProjectStore.setState({ currentProjectPath: '/p' });
  useLayoutStore.setState({ currentPage: 'editor' });
  // a.vx is open to the right of b.vx and active.
  await project().openFile('b.vx');
  await project().openFile('a.vx');
});

// Each way ends with a.vx gone (the window with its destruction asked for).
const WAYS: Record<string, () => Promise<unknown>> = {
  close: () => editor().closeTab('a.vx'),
  'close others': () => editor().closeOtherTabs('b.vx'),
  'close to the right': () => editor().closeTabsToRight('b.vx'),
  'close all': () => editor().closeAllTabs(),
  'back to the welcome page': () => backToWelcome(),
  'another project': () => openProjectAt('/q'),
  'the window closing': () => answerCloseRequest(),
};

const went = (way: string) =>
  way === 'the window closing' ? host.cmds().includes('plugin:window|destroy') : !project().openTabs.includes('a.vx');

interface Case {
  way: string;
  autoSave: boolean;
  edited: boolean;
  answer: LeaveAnswer | null;
}

const cases: Case[] = Object.keys(WAYS).flatMap((way) => [
  { way, autoSave: true, edited: false, answer: null },
  { way, autoSave: false, edited: false, answer: null },
  { way, autoSave: true, edited: true, answer: null },
  ...(['save', 'discard', 'cancel'] as const).map((answer) => ({ way, autoSave: false, edited: true, answer })),
]);

const caseName = ({ way, autoSave, edited, answer }: Case) =>
  `${way}, auto-save ${autoSave ? 'on' : 'off'}, ${edited ? 'edited' : 'unchanged'}${answer ? `: ${answer}` : ''}`;

describe('leaving tabs', () => {
  test.each(cases.map((c) => [caseName(c), c] as const))('%s', async (_name, { way, autoSave, edited, answer }) => {
    useLayoutStore.getState().setEditorSettings({ autoSave });
    if (edited) type('A edited');
    const flow = WAYS[way]();
    const asked = await questionOf(flow);
    // Only text that would be lost is asked about: with auto-save on, the pending save is written first.
    expect(asked).toEqual(answer ? ['a.vx'] : null);
    if (answer) editor().answer(answer);
    await flow;

    const written = edited && (autoSave || answer === 'save');
    expect(disk.files.get('/p/a.vx')).toBe(written ? 'A edited' : 'A');
    expect(went(way)).toBe(answer !== 'cancel');
    expect(host.cmds().includes('plugin:window|hold_close')).toBe(way === 'the window closing' && answer !== null);
    if (answer === 'cancel') {
      // Staying keeps everything: the tab, its text and its mark, the page and the project.
      expect(project()).toMatchObject({ activeTab: 'a.vx', currentProjectPath: '/p' });
      expect(editor().tabs.get('a.vx')!.model.getText()).toBe('A edited');
      expect(project().unsavedTabs).toEqual(new Set(['a.vx']));
      expect(useLayoutStore.getState().currentPage).toBe('editor');
    }
  });

  test('a save that fails keeps the tab and its text: the automatic one leads to the question, 保存 to staying', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    host.handlers.write_file_content = () => Promise.reject('写入文件失败: 只读文件系统 (os error 30)');
    type('A edited');
    const flow = editor().closeTab('a.vx');
    expect(await questionOf(flow)).toEqual(['a.vx']);
    editor().answer('save');
    expect(await flow).toBe(false);
    expect(project().openTabs).toContain('a.vx');
    expect(editor().tabs.get('a.vx')!.model.getText()).toBe('A edited');
    const failures = useNotificationStore.getState().notifications.filter((n) => n.title === '保存失败');
    expect(failures).toHaveLength(2);
  });

  test('only the tabs that go are listed, every marked one in a single question', async () => {
    useLayoutStore.getState().setEditorSettings({ autoSave: false });
    await project().openFile('c.vx');
    type('C edited');
    project().setActiveTab('a.vx');
    type('A edited');
    const others = editor().closeOtherTabs('b.vx');
    expect(await questionOf(others)).toEqual(['a.vx', 'c.vx']);
    editor().answer('discard');
    await others;
    expect(project().openTabs).toEqual(['b.vx']);
  });

  test('a second question replaces the first, which counts as staying', async () => {
    useLayoutStore.getState().setEditorSettings({ autoSave: false });
    type('A edited');
    const close = editor().closeTab('a.vx');
    await questionOf(close);
    const windowClose = answerCloseRequest();
    expect(await close).toBe(false);
    editor().answer('save');
    await windowClose;
    expect(disk.files.get('/p/a.vx')).toBe('A edited');
    expect(host.cmds().filter((c) => c.startsWith('plugin:window|'))).toEqual([
      'plugin:window|hold_close',
      'plugin:window|destroy',
    ]);
  });
});

// A rename's edits of files the editor does not show: every file changes (an open tab as an unsaved edit, a
// closed file on disk) or none does.
import { beforeEach, expect, test } from 'vitest';
import { vi } from 'vitest';

const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

const { fakeDisk } = await import('../base/testdata/fakeDisk');
const { useProjectStore } = await import('../project/projectStore');
const { useEditorStore, resetEditorForTests } = await import('./editorStore');
const { useLayoutStore } = await import('../base/layoutStore');
const { setSourceNotificationReceiver } = await import('../base/sourceNotifications');
setSourceNotificationReceiver({ didCreateSource() {} });

const project = () => useProjectStore.getState();
const editor = () => useEditorStore.getState();
const initial = { project: useProjectStore.getState(), layout: useLayoutStore.getState() };
const textOf = (id: string) => editor().tabs.get(id)?.model.getText();
const append = (tail: string) => (text: string) => text + tail;
let disk: ReturnType<typeof fakeDisk>;

beforeEach(async () => {
  host.reset();
  disk = fakeDisk(host, { '/p/a.vx': 'A', '/p/b.vx': 'B', '/p/c.vx': 'C', '/p/基本库/文本.vx': 'L' });
  useProjectStore.setState(initial.project, true);
  useLayoutStore.setState(initial.layout, true);
  useLayoutStore.setState((s) => ({
    editorSettings: { ...s.editorSettings, stdlibProtection: true, autoSave: false },
  }));
  resetEditorForTests();
  useProjectStore.setState({ currentProjectPath: '/p' });
  await project().openFile('b.vx');
  await project().openFile('a.vx');
});

test('an open tab takes its new text as an unsaved edit; a closed file is written on disk', async () => {
  expect(
    await editor().editFiles(
      new Map([
        ['b.vx', append('1')],
        ['c.vx', append('2')],
      ]),
    ),
  ).toBeNull();
  expect(textOf('b.vx')).toBe('B1');
  expect(disk.files.get('/p/b.vx')).toBe('B');
  expect(project().unsavedTabs).toEqual(new Set(['b.vx']));
  expect(disk.files.get('/p/c.vx')).toBe('C2');
  expect(project().openTabs).toEqual(['b.vx', 'a.vx']);
});

test.each([
  ['a protected standard-library file', '基本库/文本.vx', 'protected'],
  ['a file that cannot be read', 'gone.vx', 'unreadable'],
])('%s refuses the whole change, before anything is changed', async (_name, path, reason) => {
  const edits = new Map([
    ['b.vx', append('1')],
    ['c.vx', append('2')],
    [path, append('3')],
  ]);
  expect(await editor().editFiles(edits)).toEqual({ path, reason });
  expect(textOf('b.vx')).toBe('B');
  expect(disk.files.get('/p/c.vx')).toBe('C');
  expect(disk.files.get('/p/基本库/文本.vx')).toBe('L');
  expect(project().unsavedTabs).toEqual(new Set());
});

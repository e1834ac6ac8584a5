// Open tabs follow their files: a move takes the tab, its text, its mark and its pending save along; a deletion
// keeps a tab with unsaved text open (marked deleted) and closes the others; no save ever writes to a path the
// file has left.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

const { fakeDisk } = await import('../base/testdata/fakeDisk');
const { openProject } = await import('../base/openProject');
const { useProjectStore } = await import('../project/projectStore');
const { useGitStore } = await import('../git/gitStore');
const { useEditorStore, resetEditorForTests } = await import('./editorStore');
const { useLayoutStore } = await import('../base/layoutStore');
const { setSourceNotificationReceiver } = await import('../base/sourceNotifications');
// The compiler has no worker here; what it is told is the project store's own tests' concern.
setSourceNotificationReceiver({ didCreateSource() {} });

const project = () => useProjectStore.getState();
const editor = () => useEditorStore.getState();
const initial = { project: useProjectStore.getState(), layout: useLayoutStore.getState() };
let disk: ReturnType<typeof fakeDisk>;

function type(text: string) {
  editor().tabs.get(project().activeTab!)!.model.setText(text);
  editor().contentChanged(text);
}
const textOf = (id: string) => editor().tabs.get(id)?.model.getText();
const wait = (ms: number) => vi.advanceTimersByTimeAsync(ms);

beforeEach(async () => {
  vi.useFakeTimers();
  host.reset();
  disk = fakeDisk(host, { '/p/src/a.vx': 'A', '/p/b.vx': 'B' });
  host.handlers.git_discard_file = ({ filePath }) => void disk.files.delete(`/p/${filePath}`);
  host.handlers.git_discard_all = () => void disk.files.delete('/p/src/a.vx');
  host.handlers.git_checkout_branch = () => void disk.files.delete('/p/src/a.vx');
  host.handlers.git_status = () => [];
  useProjectStore.setState(initial.project, true);
  useLayoutStore.setState(initial.layout, true);
  resetEditorForTests();
  useProjectStore.setState({ currentProjectPath: '/p' });
  await project().openFile('b.vx');
  await project().openFile('src/a.vx');
});
afterEach(() => vi.useRealTimers());

// The moves, from every place that moves files: src/a.vx ends up as lib/a.vx.
const MOVES: Record<string, () => Promise<unknown>> = {
  'renamed in the tree': () => project().renamePath('src', 'lib'),
  'cut and pasted in the tree': async () => {
    project().cutToClipboard('src/a.vx');
    await project().pasteFromClipboard('lib');
  },
  'renamed by the assistant': () =>
    openProject().moveFiles('src/a.vx', 'lib/a.vx', () =>
      host.module.invoke('rename_path', { oldPath: '/p/src/a.vx', newPath: '/p/lib/a.vx' }),
    ),
};

// The deletions: src/a.vx is gone from disk.
const DELETIONS: Record<string, () => Promise<unknown>> = {
  'deleted in the tree': () => project().deletePath('src'),
  'deleted by the assistant': () =>
    openProject().deleteFiles('src/a.vx', () => host.module.invoke('delete_path', { path: '/p/src/a.vx' })),
  'discarded in Git (a new file)': () => useGitStore.getState().discardFile('/p', 'src/a.vx'),
  'gone after discarding everything in Git': () => useGitStore.getState().discardAll('/p'),
  'gone after a Git checkout': () => useGitStore.getState().checkoutBranch('/p', 'other'),
};

const variants = [
  { edited: true, autoSave: true },
  { edited: true, autoSave: false },
  { edited: false, autoSave: true },
  { edited: false, autoSave: false },
];
const table = (ways: Record<string, unknown>) =>
  Object.keys(ways).flatMap((way) =>
    variants.map(
      (v) => [`${way}, ${v.edited ? 'edited' : 'unchanged'}, auto-save ${v.autoSave ? 'on' : 'off'}`, way, v] as const,
    ),
  );

describe('a moved file', () => {
  test.each(table(MOVES))('%s', async (_name, way, { edited, autoSave }) => {
    useLayoutStore.getState().setEditorSettings({ autoSave });
    if (edited) type('A edited');
    // Within the automatic save's delay of the edit.
    await wait(1000);
    await MOVES[way]();
    await wait(3000);
    expect(project()).toMatchObject({ openTabs: ['b.vx', 'lib/a.vx'], activeTab: 'lib/a.vx' });
    expect(textOf('lib/a.vx')).toBe(edited ? 'A edited' : 'A');
    expect(project().unsavedTabs).toEqual(new Set(edited && !autoSave ? ['lib/a.vx'] : []));
    expect(disk.files.get('/p/lib/a.vx')).toBe(edited && autoSave ? 'A edited' : 'A');
    expect(disk.files.has('/p/src/a.vx')).toBe(false);
  });

  test('a save that comes due while the move is under way waits for it and goes to the new path', async () => {
    type('A edited');
    disk.hold('rename_path');
    const moving = project().renamePath('src/a.vx', 'src/c.vx');
    await wait(5000);
    expect(host.cmds()).not.toContain('write_file_content');
    disk.letGo('rename_path');
    await moving;
    await wait(0);
    expect([...disk.files]).toEqual([
      ['/p/b.vx', 'B'],
      ['/p/src/c.vx', 'A edited'],
    ]);
  });

  test('Ctrl+S while the move is under way writes the moved file', async () => {
    useLayoutStore.getState().setEditorSettings({ autoSave: false });
    type('A edited');
    disk.hold('rename_path');
    const moving = project().renamePath('src', 'lib');
    const saving = editor().saveActive();
    await wait(0);
    disk.letGo('rename_path');
    await moving;
    expect(await saving).toBe(true);
    expect(disk.files.get('/p/lib/a.vx')).toBe('A edited');
    expect(disk.files.has('/p/src/a.vx')).toBe(false);
    expect(project().unsavedTabs.size).toBe(0);
  });

  test('a refused move leaves the tab, and its pending save writes the file where it still is', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    type('A edited');
    expect(await project().renamePath('src/a.vx', 'b.vx')).toBe(false);
    await wait(3000);
    expect(project().activeTab).toBe('src/a.vx');
    expect(disk.files.get('/p/src/a.vx')).toBe('A edited');
    expect(disk.files.get('/p/b.vx')).toBe('B');
  });
});

describe('a deleted file', () => {
  test.each(table(DELETIONS))('%s', async (_name, way, { edited, autoSave }) => {
    useLayoutStore.getState().setEditorSettings({ autoSave });
    if (edited) type('A edited');
    await wait(1000);
    await DELETIONS[way]();
    await wait(3000);
    // Nothing wrote the file again.
    expect(disk.files.has('/p/src/a.vx')).toBe(false);
    if (!edited) {
      expect(project()).toMatchObject({ openTabs: ['b.vx'], activeTab: 'b.vx' });
      return;
    }
    expect(project()).toMatchObject({ openTabs: ['b.vx', 'src/a.vx'], activeTab: 'src/a.vx' });
    expect(project().deletedTabs).toEqual(new Set(['src/a.vx']));
    expect(textOf('src/a.vx')).toBe('A edited');
    // Typing on never writes it automatically.
    type('A edited more');
    await wait(3000);
    expect(disk.files.has('/p/src/a.vx')).toBe(false);
  });

  test('its kept tab is written again by a save, folder and all, and is then an ordinary tab', async () => {
    useLayoutStore.getState().setEditorSettings({ autoSave: false });
    type('A edited');
    await project().deletePath('src');
    expect(await editor().saveActive()).toBe(true);
    expect(host.argsOf('create_directory')).toEqual([{ path: '/p/src' }]);
    expect(disk.files.get('/p/src/a.vx')).toBe('A edited');
    expect(project().deletedTabs.size).toBe(0);
    expect(project().unsavedTabs.size).toBe(0);
  });

  test('a kept tab typed back to the text it had is still asked about before it closes', async () => {
    useLayoutStore.getState().setEditorSettings({ autoSave: false });
    type('A edited');
    await project().deletePath('src/a.vx');
    type('A');
    const closing = editor().closeTab('src/a.vx');
    await wait(0);
    expect(editor().question).toEqual(['src/a.vx']);
    editor().answer('discard');
    expect(await closing).toBe(true);
    expect(disk.files.has('/p/src/a.vx')).toBe(false);
  });

  test('nothing moves onto a kept tab: its text stays the only copy', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    useLayoutStore.getState().setEditorSettings({ autoSave: false });
    type('A edited');
    await project().deletePath('src/a.vx');
    expect(await project().renamePath('b.vx', 'src/a.vx')).toBe(false);
    expect(disk.files.get('/p/b.vx')).toBe('B');
    expect(textOf('src/a.vx')).toBe('A edited');
  });
});

import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

// The native side as a table of command handlers; every call is recorded.
type Handler = (args: Record<string, unknown>) => unknown;
const calls: Array<[string, Record<string, unknown>]> = [];
let handlers: Record<string, Handler> = {};
let hostPresent = true;
vi.mock('../base/host', () => ({
  hasHost: () => hostPresent,
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    const h = handlers[cmd];
    if (!h) throw `no handler for ${cmd}`;
    return h(args);
  },
}));
const notified: string[] = [];
const { setSourceNotificationReceiver } = await import('../base/sourceNotifications');
setSourceNotificationReceiver({
  didCreateSource: (p: string, t: string) => notified.push(`create ${p} ${JSON.stringify(t)}`),
});

const { useProjectStore, onFileChange } = await import('./projectStore');
// Moves and deletions, as every listener hears them.
onFileChange((c) => {
  if (c.kind === 'moved') notified.push(`move ${c.from} ${c.to}`);
  if (c.kind === 'deleted') notified.push(`delete ${c.path}`);
});
const { useLayoutStore } = await import('../base/layoutStore');

const store = () => useProjectStore.getState();
const initial = useProjectStore.getState();
const cmds = () => calls.map(([c]) => c);
const fail = (text: string) => () => {
  throw text;
};

// A tiny file system behind the commands: absolute path → text, folders implied by their files or listed.
function files(entries: Record<string, string>, folders: string[] = []) {
  const fs = new Map(Object.entries(entries));
  const dirs = new Set(folders);
  const exists = (p: string) => fs.has(p) || dirs.has(p) || [...fs.keys(), ...dirs].some((k) => k.startsWith(p + '/'));
  handlers = {
    read_file_content: ({ path }) => {
      const text = fs.get(path as string);
      if (text === undefined) throw `文件不存在: ${path}`;
      return text;
    },
    write_file_content: ({ path, content }) => void fs.set(path as string, content as string),
    create_file: ({ path }) => {
      if (exists(path as string)) throw '文件已存在';
      fs.set(path as string, '');
    },
    create_directory: ({ path }) => {
      if (exists(path as string)) throw '目录已存在';
      dirs.add(path as string);
    },
    copy_path: ({ src, dest }) => {
      if (!fs.has(src as string)) throw '源路径不存在';
      fs.set(dest as string, fs.get(src as string)!);
    },
    delete_path: ({ path }) => {
      for (const k of [...fs.keys()]) if (k === path || k.startsWith(path + '/')) fs.delete(k);
      dirs.delete(path as string);
    },
    rename_path: ({ oldPath, newPath }) => {
      if (exists(newPath as string)) throw '目标路径已存在';
      const text = fs.get(oldPath as string);
      fs.delete(oldPath as string);
      if (text !== undefined) fs.set(newPath as string, text);
    },
    read_directory: () => [],
  };
  return fs;
}

beforeEach(() => {
  calls.length = 0;
  notified.length = 0;
  hostPresent = true;
  useProjectStore.setState(initial, true);
  useProjectStore.setState({ currentProjectPath: '/p' });
  useLayoutStore.setState((s) => ({ editorSettings: { ...s.editorSettings, stdlibProtection: true } }));
});
afterEach(() => vi.restoreAllMocks());

describe('opening files', () => {
  test('an open tab is only activated, without a second read', async () => {
    files({ '/p/a.vx': 'A', '/p/b.vx': 'B' });
    await store().openFile('a.vx');
    await store().openFile('b.vx');
    calls.length = 0;
    await store().openFile('/p/a.vx');
    expect(calls).toEqual([]);
    expect(store()).toMatchObject({ openTabs: ['a.vx', 'b.vx'], activeTab: 'a.vx' });
  });

  test('a Windows path inside the project becomes its relative id; the read goes to the forward-slash path', async () => {
    useProjectStore.setState({ currentProjectPath: 'C:\\work\\demo' });
    files({ 'C:/work/demo/src/a.vx': 'text' });
    await store().openFile('C:\\work\\demo\\src\\a.vx');
    expect(calls).toEqual([['read_file_content', { path: 'C:/work/demo/src/a.vx' }]]);
    expect(store().getFileContent('src/a.vx')).toBe('text');
  });

  test('a path outside the project is read a second time as it is and keeps its own id', async () => {
    useProjectStore.setState({ currentProjectPath: 'C:\\Work\\Demo' });
    files({ 'C:/work/demo/a.vx': 'A' });
    await store().openFile('C:\\work\\demo\\a.vx');
    expect(calls.map(([, a]) => a.path)).toEqual(['C:/Work/Demo/C:/work/demo/a.vx', 'C:/work/demo/a.vx']);
    expect(store()).toMatchObject({ openTabs: ['C:/work/demo/a.vx'], activeTab: 'C:/work/demo/a.vx' });
  });

  test('a file that cannot be read logs the first error and leaves the tabs', async () => {
    files({});
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    await store().openFile('gone.vx');
    expect(log).toHaveBeenCalledWith('Failed to open file:', '文件不存在: /p/gone.vx');
    expect(store().openTabs).toEqual([]);
  });

  test('two opens of one file racing give one tab', async () => {
    files({ '/p/a.vx': 'A' });
    await Promise.all([store().openFile('a.vx'), store().openFile('a.vx')]);
    expect(store().openTabs).toEqual(['a.vx']);
  });

  test('without a host or a project nothing is called', async () => {
    files({ '/p/a.vx': 'A' });
    hostPresent = false;
    expect(await store().openFolder()).toBeNull();
    expect(await store().createFile('x.vx')).toBe(false);
    await store().openFile('a.vx');
    hostPresent = true;
    useProjectStore.setState({ currentProjectPath: null });
    expect(await store().pasteFromClipboard('')).toBe(false);
    await store().openFile('a.vx');
    expect(calls).toEqual([]);
  });
});

describe('tabs', () => {
  beforeEach(() => {
    useProjectStore.setState({
      openFiles: new Map([
        ['a', 'A'],
        ['b', 'B'],
        ['c', 'C'],
      ]),
      openTabs: ['a', 'diff://working/a', 'b', 'c'],
      diffTabs: new Map([['diff://working/a', { filePath: 'a', staged: false }]]),
      activeTab: 'c',
      clipboard: { path: 'a', mode: 'cut' },
      pendingGoto: { line: 1, col: 1 },
    });
  });

  test('closing others from a diff tab closes every tab, itself included', () => {
    store().closeOtherFiles('diff://working/a');
    expect(store()).toMatchObject({ openTabs: [], activeTab: null });
    expect(store().openFiles.size).toBe(0);
  });

  test('closing others from a file tab keeps it alone and active', () => {
    store().closeOtherFiles('b');
    expect(store()).toMatchObject({ openTabs: ['b'], activeTab: 'b' });
    expect([...store().openFiles.keys()]).toEqual(['b']);
  });

  test('closing to the right keeps diff tabs on the left and moves the activation to the id', () => {
    store().closeFilesToRight('b');
    expect(store()).toMatchObject({ openTabs: ['a', 'diff://working/a', 'b'], activeTab: 'b' });
    expect([...store().openFiles.keys()]).toEqual(['a', 'b']);
    store().closeFilesToRight('zzz');
    expect(store().openTabs).toHaveLength(3);
    store().setActiveTab(null);
    store().closeFilesToRight('a');
    expect(store()).toMatchObject({ openTabs: ['a'], activeTab: null });
  });

  test('closing all also empties the clipboard, so an old cut cannot be pasted into another project', async () => {
    store().closeAllFiles();
    expect(store()).toMatchObject({ openTabs: [], activeTab: null, pendingGoto: null, clipboard: null });
    expect(await store().pasteFromClipboard('')).toBe(false);
  });

  test('one diff tab per file and side', () => {
    store().openDiffTab('a', false);
    store().openDiffTab('a', true);
    store().openDiffTab('a', true);
    expect(store().openTabs).toEqual(['a', 'diff://working/a', 'b', 'c', 'diff://staged/a']);
    expect(store().activeTab).toBe('diff://staged/a');
  });

  test('a reload after a discard closes the tab of a vanished file and activates the last tab', async () => {
    files({ '/p/a': 'A', '/p/b': 'B changed' });
    await store().reloadOpenFiles();
    expect(store()).toMatchObject({ openTabs: ['a', 'diff://working/a', 'b'], activeTab: 'b' });
    expect(store().getFileContent('b')).toBe('B changed');
  });

  test('a reload keeps the tab and text of a file that is there but cannot be read', async () => {
    files({ '/p/a': 'A', '/p/b': 'B' });
    handlers.read_file_content = ({ path }) => {
      if (path === '/p/c') throw '读取文件失败: Permission denied (os error 13)';
      return path === '/p/a' ? 'A' : 'B';
    };
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await store().reloadOpenFiles();
    expect(store()).toMatchObject({ openTabs: ['a', 'diff://working/a', 'b', 'c'], activeTab: 'c' });
    expect(store().getFileContent('c')).toBe('C');
    expect(logged).toHaveBeenCalledOnce();
  });
});

describe('saving', () => {
  test.each([
    [true, []],
    [false, ['write_file_content']],
  ])('a standard-library file with protection %s', async (protection, written) => {
    files({});
    useLayoutStore.setState((s) => ({ editorSettings: { ...s.editorSettings, stdlibProtection: protection } }));
    await store().saveFile('基本库/core.vx', 'x');
    expect(cmds()).toEqual(written);
  });

  test('a failed save keeps the stored text and answers false', async () => {
    files({ '/p/a.vx': 'old' });
    handlers.write_file_content = fail('写入文件失败: Permission denied (os error 13)');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await store().openFile('a.vx');
    expect(await store().saveFile('a.vx', 'new')).toBe(false);
    expect(store().getFileContent('a.vx')).toBe('old');
  });

  test("a save for the project open before a switch reaches that project's file and leaves the open one alone", async () => {
    const disk = files({ '/p/a.vx': 'old', '/q/a.vx': 'other' });
    await store().openFile('a.vx');
    store().setCurrentProjectPath('/q');
    expect(await store().saveFile('a.vx', 'new', '/p')).toBe(true);
    expect(disk.get('/p/a.vx')).toBe('new');
    expect(disk.get('/q/a.vx')).toBe('other');
    expect(store().getFileContent('a.vx')).toBe('old');
  });

  test('a save that ends after its tab closed leaves nothing behind, and the file opens again', async () => {
    const disk = files({ '/p/a.vx': 'old' });
    await store().openFile('a.vx');
    const saving = store().saveFile('a.vx', 'new');
    store().closeFile('a.vx');
    await saving;
    expect(store().openFiles.has('a.vx')).toBe(false);
    await store().openFile('a.vx');
    expect(disk.get('/p/a.vx')).toBe('new');
    expect(store()).toMatchObject({ openTabs: ['a.vx'], activeTab: 'a.vx' });
    expect(store().getFileContent('a.vx')).toBe('new');
  });

  test('a text stored for a file without a tab does not keep the file from opening', async () => {
    files({ '/p/a.vx': 'disk' });
    store().updateFileContent('a.vx', 'tool');
    await store().openFile('a.vx');
    expect(store()).toMatchObject({ openTabs: ['a.vx'], activeTab: 'a.vx' });
  });
});

describe('creating, renaming and deleting', () => {
  test('a new .vx file is announced with an empty text and the tree reloads', async () => {
    files({});
    expect(await store().createFile('src/a.vx')).toBe(true);
    expect(await store().createFile('src/a.vx')).toBe(false);
    expect(await store().createDirectory('lib')).toBe(true);
    expect(await store().createFile('notes.md')).toBe(true);
    expect(notified).toEqual(['create src/a.vx ""']);
    expect(cmds().filter((c) => c === 'read_directory')).toHaveLength(3);
  });

  test('renaming a folder moves the tabs below it in place and announces the folder', async () => {
    files({ '/p/x.vx': 'X', '/p/src/a.vx': 'A', '/p/src/sub/b.vx': 'B' });
    for (const f of ['src/a.vx', 'x.vx', 'src/sub/b.vx']) await store().openFile(f);
    expect(await store().renamePath('src', 'lib')).toBe(true);
    expect(calls).toContainEqual(['rename_path', { oldPath: '/p/src', newPath: '/p/lib' }]);
    expect(store()).toMatchObject({ openTabs: ['lib/a.vx', 'x.vx', 'lib/sub/b.vx'], activeTab: 'lib/sub/b.vx' });
    expect(store().getFileContent('lib/a.vx')).toBe('A');
    expect(notified).toEqual(['move src lib']);
  });

  test('renaming a.vx to b.vx announces it once; a refused rename changes nothing', async () => {
    files({ '/p/a.vx': 'A', '/p/c.vx': 'C' });
    await store().openFile('a.vx');
    expect(await store().renamePath('a.vx', 'b.vx')).toBe(true);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await store().renamePath('b.vx', 'c.vx')).toBe(false);
    expect(notified).toEqual(['move a.vx b.vx']);
    expect(store().openTabs).toEqual(['b.vx']);
    // The old id is free again: a new a.vx opens as its own tab.
    handlers.create_file({ path: '/p/a.vx' });
    await store().openFile('a.vx');
    expect(store().openTabs).toEqual(['b.vx', 'a.vx']);
  });

  test('deleting a folder closes every tab below it and announces the folder', async () => {
    files({ '/p/src/a.vx': 'A', '/p/src/b.md': 'B', '/p/srcx.vx': 'S' });
    for (const f of ['src/a.vx', 'src/b.md', 'srcx.vx']) await store().openFile(f);
    expect(await store().deletePath('src')).toBe(true);
    expect(store()).toMatchObject({ openTabs: ['srcx.vx'], activeTab: 'srcx.vx' });
    expect(notified).toEqual(['delete src']);
    expect(await store().deletePath('srcx.vx')).toBe(true);
    expect(notified).toEqual(['delete src', 'delete srcx.vx']);
  });
});

describe('the tree clipboard', () => {
  test('copying a file into its own folder makes a numbered copy and never empties the original', async () => {
    const disk = files({ '/p/src/a.vx': 'A', '/p/src/a 副本.vx': 'older copy' });
    store().copyToClipboard('src/a.vx');
    expect(await store().pasteFromClipboard('src')).toBe(true);
    expect(Object.fromEntries(disk)).toEqual({
      '/p/src/a.vx': 'A',
      '/p/src/a 副本.vx': 'older copy',
      '/p/src/a 副本 2.vx': 'A',
    });
    expect(store().clipboard).toBeNull();
    expect(notified).toEqual([]);
  });

  test('copying into another folder keeps the name', async () => {
    const disk = files({ '/p/src/a.vx': 'A' });
    store().copyToClipboard('src/a.vx');
    expect(await store().pasteFromClipboard('')).toBe(true);
    expect(disk.get('/p/a.vx')).toBe('A');
  });

  test('a refused copy leaves no placeholder and keeps the clipboard', async () => {
    const disk = files({ '/p/a.vx': 'A' });
    handlers.copy_path = fail('复制文件失败: No space left on device (os error 28)');
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    store().copyToClipboard('a.vx');
    expect(await store().pasteFromClipboard('lib')).toBe(false);
    expect([...disk.keys()]).toEqual(['/p/a.vx']);
    expect(store().clipboard).toEqual({ path: 'a.vx', mode: 'copy' });
    expect(log).toHaveBeenCalledWith('Failed to paste:', '复制文件失败: No space left on device (os error 28)');
  });

  test('a folder is copied into a fresh folder of its own', async () => {
    files({ '/p/src/a.vx': 'A' });
    useProjectStore.setState({
      fileTree: [{ id: 'src', label: 'src', children: [{ id: 'src/a.vx', label: 'a.vx' }] }],
    });
    handlers.copy_path = () => null;
    store().copyToClipboard('src');
    expect(await store().pasteFromClipboard('')).toBe(true);
    expect(calls.slice(0, 3)).toEqual([
      ['create_directory', { path: '/p/src' }],
      ['create_directory', { path: '/p/src 副本' }],
      ['copy_path', { src: '/p/src', dest: '/p/src 副本' }],
    ]);
  });

  test('a cut moves the entry and its tab follows it', async () => {
    const disk = files({ '/p/src/a.vx': 'A' });
    await store().openFile('src/a.vx');
    store().cutToClipboard('src/a.vx');
    expect(await store().pasteFromClipboard('lib')).toBe(true);
    expect([...disk.keys()]).toEqual(['/p/lib/a.vx']);
    expect(store()).toMatchObject({ openTabs: ['lib/a.vx'], activeTab: 'lib/a.vx' });
    expect(store().getFileContent('lib/a.vx')).toBe('A');
    expect(store().clipboard).toBeNull();
  });

  test('a cut pasted into its own folder is refused and changes nothing', async () => {
    const disk = files({ '/p/src/a.vx': 'A' });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await store().openFile('src/a.vx');
    store().cutToClipboard('src/a.vx');
    expect(await store().pasteFromClipboard('src')).toBe(false);
    expect(disk.get('/p/src/a.vx')).toBe('A');
    expect(store().openTabs).toEqual(['src/a.vx']);
  });
});

describe('recent projects', () => {
  test('each answer replaces the list; a failure keeps it and logs', async () => {
    const list = [{ name: 'demo', path: '/p', opened_at: '2026-01-01T00:00:00+08:00' }];
    handlers = {
      add_recent_project: () => list,
      remove_recent_project: fail('Permission denied (os error 13)'),
      clear_recent_projects: () => null,
    };
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    await store().addRecentProject('/p');
    await store().removeRecentProject('/p');
    expect(store().recentProjects).toEqual(list);
    expect(log).toHaveBeenCalledWith('Failed to remove recent project:', 'Permission denied (os error 13)');
    await store().clearRecentProjects();
    expect(store().recentProjects).toEqual([]);
  });

  test('a failed tree load shows an empty tree and ends loading', async () => {
    useProjectStore.setState({ fileTree: [{ id: 'a', label: 'a' }] });
    handlers = { read_directory: fail('路径无效: /gone') };
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await store().loadFileTree('/gone');
    expect(store()).toMatchObject({ fileTree: [], fileTreeLoading: false });
  });
});

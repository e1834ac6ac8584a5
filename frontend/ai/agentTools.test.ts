// @vitest-environment node
// The agent's tools on a temp project, through the real native commands of build/vexorin-ide.
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  realpathSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import type { ToolExecutionOptions, ToolSet } from 'ai';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { installNativeHost } from '../../tests/lib/nativeHost.mjs';
import { NO_PROJECT, openProject, provideOpenProject } from '../base/openProject';
import { REFUSALS, defaultPermissionConfig, useAgentStore, type AgentPermissionConfig } from './agentStore';
import { READ_LIMIT, TOOL_TEXTS, createAgentTools } from './agentTools';

type Host = Awaited<ReturnType<typeof installNativeHost>>;
let host: Host;
// Known when the cases are listed, so their expected texts can name it.
const root = realpathSync(mkdtempSync(join(tmpdir(), 'vexorin-agent-tools-')));
const project = join(root, 'project');
const g = globalThis as { window?: unknown };

// What the project store would see: open files, and the updates the tools send it.
const openFiles = new Map<string, string>();
const editorUpdates: Array<[string, string]> = [];
// The changes of files the tools announced to the project, so the open tabs follow them.
const fileChanges: string[] = [];
let treeRefreshes = 0;

const FILES: Record<string, string> = {
  'src/a.vx': '第一行\n第二行\n第三行',
  'notes.txt': 'alpha beta',
  'big.txt': 'x'.repeat(12_000),
  'dup.txt': 'aa\nbb\naa',
  'lib/deep/x.vx': '类 X\n结束',
  '.hidden': 'h',
  'node_modules/pkg/index.js': 'js',
  'config/.env': 'A=1',
  'old.txt': 'old',
  'taken.txt': 'taken',
};

function makeProject() {
  rmSync(project, { recursive: true, force: true });
  for (const [path, text] of Object.entries(FILES)) {
    mkdirSync(dirname(join(project, path)), { recursive: true });
    writeFileSync(join(project, path), text);
  }
  mkdirSync(join(project, 'empty'));
  mkdirSync(join(root, 'outside'), { recursive: true });
  writeFileSync(join(root, 'outside', 'secret.txt'), 'secret');
  symlinkSync(join(root, 'outside'), join(project, 'escape'));
}

const read = (path: string) => readFileSync(join(project, path), 'utf8');

const config = (changes: Partial<AgentPermissionConfig> = {}): AgentPermissionConfig => {
  const base = defaultPermissionConfig();
  return {
    ...base,
    mode: 'autonomous',
    // Every tool offered and none asking, unless a test says otherwise.
    permissions: base.permissions.map((p) => ({ ...p, enabled: true, requireConfirm: false })),
    ...changes,
  };
};

let callCount = 0;
function call(tools: ToolSet, name: string, input: Record<string, unknown>, abortSignal?: AbortSignal) {
  const options: ToolExecutionOptions = { toolCallId: `call-${++callCount}`, messages: [], abortSignal };
  return tools[name].execute!(input, options) as Promise<Record<string, unknown>>;
}

beforeAll(async () => {
  host = await installNativeHost();
  provideOpenProject({
    ...NO_PROJECT,
    moveFiles: async (from, to, run) => {
      await run();
      fileChanges.push(`moved ${from} ${to}`);
    },
    deleteFiles: async (path, run) => {
      await run();
      fileChanges.push(`deleted ${path}`);
    },
    holdFiles: async (path, run) => {
      fileChanges.push(`hold ${path}`);
      return run();
    },
    projectPath: () => project,
    openFiles: () => openFiles,
    openTabs: () => [...openFiles.keys()],
    activeTab: () => null,
    updateFileContent: (path, text) => void editorUpdates.push([path, text]),
    refreshFileTree: async () => void treeRefreshes++,
  });
}, 30_000);

afterAll(async () => {
  await host?.uninstall();
  rmSync(root, { recursive: true, force: true });
});

beforeEach(() => {
  makeProject();
  openFiles.clear();
  editorUpdates.length = 0;
  fileChanges.length = 0;
  treeRefreshes = 0;
});

describe('what each tool answers', () => {
  const abs = (path: string) => join(project, path);
  const listing = [
    '📁 config',
    '📁 empty',
    // A link out of the project is listed but not walked.
    '📁 escape',
    '📁 lib',
    '  📁 deep',
    '    📄 x.vx',
    '📁 src',
    '  📄 a.vx',
  ];
  // [tool, input, the result (an object), or the text of a tool error (thrown), and what is on disk after]
  type Case = [string, Record<string, unknown>, Record<string, unknown> | string, Record<string, string | null>?];
  const cases: Case[] = [
    ['read_file', { path: 'src/a.vx' }, { file: 'src/a.vx', lines: '共 3 行', content: FILES['src/a.vx'] }],
    ['read_file', { path: '.\\src\\a.vx' }, { file: '.\\src\\a.vx', lines: '共 3 行', content: FILES['src/a.vx'] }],
    ['read_file', { path: 'src/a.vx', end_line: 5 }, { file: 'src/a.vx', lines: '1-3/3', content: FILES['src/a.vx'] }],
    [
      'read_file',
      { path: 'src/a.vx', start_line: 2, end_line: 2 },
      { file: 'src/a.vx', lines: '2-2/3', content: '第二行' },
    ],
    ['read_file', { path: 'src/a.vx', start_line: 4, end_line: 2 }, { file: 'src/a.vx', lines: '4-2/3', content: '' }],
    [
      'read_file',
      { path: 'big.txt' },
      {
        file: 'big.txt',
        lines: '前 1 行 / 共 1 行（已截断，使用 start_line/end_line 分段读取）',
        content: 'x'.repeat(READ_LIMIT),
      },
    ],
    ['read_file', { path: 'dup.txt' }, { file: 'dup.txt', lines: '共 3 行', content: 'aa\nbb\naa' }],
    // Folders list their tree; hidden entries, the build folders and files at the top come out as the tree has them.
    [
      'read_file',
      { path: '.' },
      {
        directory: '.',
        listing: [...listing, '📄 big.txt', '📄 dup.txt', '📄 notes.txt', '📄 old.txt', '📄 taken.txt'].join('\n'),
      },
    ],
    ['read_file', { path: '' }, { directory: '.', listing: expect.stringContaining('📁 src') }],
    ['read_file', { path: 'lib' }, { directory: 'lib', listing: '📁 deep\n  📄 x.vx' }],
    ['read_file', { path: 'missing.txt' }, { error: `文件不存在: ${abs('missing.txt')}` }],
    ['read_file', { path: 'key.pem' }, { error: REFUSALS.extension('.pem') }],
    ['read_file', { path: 'exe' }, { error: REFUSALS.extension('.exe') }],
    ['read_file', { path: 'tools/RUN.EXE' }, { error: REFUSALS.extension('.EXE') }],
    ['read_file', { path: '.git/config' }, { error: REFUSALS.pathRule('.git/config', '.git/**') }],
    ['read_file', { path: './/.git/config' }, { error: REFUSALS.pathRule('.git/config', '.git/**') }],
    [
      'read_file',
      { path: 'node_modules/pkg/index.js' },
      { error: REFUSALS.pathRule('node_modules/pkg/index.js', 'node_modules/**') },
    ],
    ['read_file', { path: 'src/../../x' }, { error: REFUSALS.parent }],
    ['read_file', { path: '/etc/passwd' }, { error: REFUSALS.absolute }],
    ['read_file', { path: 'config/.env' }, { file: 'config/.env', lines: '共 1 行', content: 'A=1' }],
    // Through a link that leaves the project: the native side refuses.
    ['read_file', { path: 'escape/secret.txt' }, { error: `路径位于项目之外: ${abs('escape/secret.txt')}` }],
    ['delete_file', { path: 'escape/secret.txt' }, { error: `路径位于项目之外: ${abs('escape/secret.txt')}` }],

    [
      'create_file',
      { path: 'gen/deep/new.vx', content: '新' },
      { success: true, message: '文件已创建: gen/deep/new.vx' },
      { 'gen/deep/new.vx': '新' },
    ],
    [
      'create_file',
      { path: 'notes.txt', content: 'replaced' },
      { success: true, message: '文件已创建: notes.txt' },
      { 'notes.txt': 'replaced' },
    ],
    ['create_file', { path: 'empty', content: 'x' }, `路径是目录而非文件: ${abs('empty')}`],
    ['create_file', { path: 'build.so', content: 'x' }, { error: REFUSALS.extension('.so') }, { 'build.so': null }],

    [
      'edit_file',
      { path: 'notes.txt', search: 'beta', replace: 'gamma' },
      { success: true, message: '文件已修改: notes.txt' },
      { 'notes.txt': 'alpha gamma' },
    ],
    [
      'edit_file',
      { path: 'notes.txt', search: 'beta', replace: '$& $1 $$' },
      { success: true, message: '文件已修改: notes.txt' },
      { 'notes.txt': 'alpha $& $1 $$' },
    ],
    [
      'edit_file',
      { path: 'notes.txt', search: 'Beta', replace: 'x' },
      { error: TOOL_TEXTS.notFound },
      { 'notes.txt': 'alpha beta' },
    ],
    [
      'edit_file',
      { path: 'dup.txt', search: 'aa', replace: 'cc' },
      { error: TOOL_TEXTS.notUnique(2) },
      { 'dup.txt': 'aa\nbb\naa' },
    ],
    [
      'edit_file',
      { path: 'notes.txt', search: '', replace: 'x' },
      { error: TOOL_TEXTS.emptySearch },
      { 'notes.txt': 'alpha beta' },
    ],
    ['edit_file', { path: 'missing.txt', search: 'a', replace: 'b' }, `文件不存在: ${abs('missing.txt')}`],

    ['delete_file', { path: 'old.txt' }, { success: true, message: '已删除: old.txt' }, { 'old.txt': null }],
    ['delete_file', { path: 'lib' }, { success: true, message: '已删除: lib' }, { 'lib/deep/x.vx': null }],
    ['delete_file', { path: 'missing.txt' }, '路径不存在'],
    ['delete_file', { path: '.' }, { error: REFUSALS.projectRoot }, { 'notes.txt': 'alpha beta' }],
    ['delete_file', { path: './' }, { error: REFUSALS.projectRoot }],

    ['create_directory', { path: 'made/deeper' }, { success: true, message: '目录已创建: made/deeper' }],
    ['create_directory', { path: 'src' }, '目录已存在'],

    [
      'rename_path',
      { old_path: 'old.txt', new_path: 'src/new.txt' },
      { success: true, message: '已重命名: old.txt → src/new.txt' },
      { 'old.txt': null, 'src/new.txt': 'old' },
    ],
    [
      'rename_path',
      { old_path: 'old.txt', new_path: 'taken.txt' },
      '目标路径已存在',
      { 'old.txt': 'old', 'taken.txt': 'taken' },
    ],
    ['rename_path', { old_path: 'missing.txt', new_path: 'x.txt' }, '路径不存在'],
    [
      'rename_path',
      { old_path: 'old.txt', new_path: 'node_modules/old.txt' },
      { error: REFUSALS.pathRule('node_modules/old.txt', 'node_modules/**') },
      { 'old.txt': 'old' },
    ],
    ['rename_path', { old_path: '.', new_path: 'elsewhere' }, { error: REFUSALS.projectRoot }],

    // The user's shell in the project folder; the output ends with the exit status.
    [
      'run_terminal',
      { command: 'cat notes.txt; echo; pwd' },
      { success: true, output: `alpha beta\n${project}\n退出码: 0` },
    ],
    ['run_terminal', { command: 'echo oops >&2; exit 2' }, { success: true, output: 'oops\n退出码: 2' }],
  ];

  test.each(cases)('%s %j', async (name, input, expected, after = {}) => {
    const tools = createAgentTools(project, config());
    const run = call(tools, name, input);
    if (typeof expected === 'string') await expect(run).rejects.toThrow(expected);
    else expect(await run).toEqual(expected);
    for (const [path, text] of Object.entries(after)) {
      if (text === null) expect(existsSync(join(project, path)), path).toBe(false);
      else expect(read(path), path).toBe(text);
    }
  });

  test('a new folder and a folder made by create_file are on disk', async () => {
    const tools = createAgentTools(project, config());
    await call(tools, 'create_directory', { path: 'made/deeper' });
    expect(existsSync(join(project, 'made/deeper'))).toBe(true);
    expect(treeRefreshes).toBe(1);
  });
});

describe('limits and the editor', () => {
  test('the size limit refuses reads, writes and edits that would pass it, before anyone is asked', async () => {
    const small = config({ maxFileSizeBytes: 1000, mode: 'supervised' });
    const tools = createAgentTools(project, small);
    const tooLarge = (bytes: number) => ({ error: REFUSALS.tooLarge(bytes, 1000) });
    // Supervised mode asks for every call; the content of create_file is refused without asking.
    expect(await call(tools, 'create_file', { path: 'n.txt', content: '字'.repeat(400) })).toEqual(tooLarge(1200));
    expect(useAgentStore.getState().pendingApproval).toBeNull();

    const autonomous = createAgentTools(project, config({ maxFileSizeBytes: 1000 }));
    expect(await call(autonomous, 'read_file', { path: 'big.txt' })).toEqual(tooLarge(12_000));
    writeFileSync(join(project, 'edge.txt'), 'a'.repeat(990) + 'b');
    expect(await call(autonomous, 'edit_file', { path: 'edge.txt', search: 'b', replace: 'c'.repeat(20) })).toEqual(
      tooLarge(1010),
    );
    expect(read('edge.txt')).toBe('a'.repeat(990) + 'b');
  });

  test('an open file shows what create_file and edit_file wrote; the tree follows creations only', async () => {
    openFiles.set('notes.txt', 'alpha beta');
    openFiles.set('src/a.vx', FILES['src/a.vx']);
    const tools = createAgentTools(project, config());
    await call(tools, 'edit_file', { path: './notes.txt', search: 'alpha', replace: 'omega' });
    expect(treeRefreshes).toBe(0);
    await call(tools, 'create_file', { path: 'src\\a.vx', content: '新内容' });
    await call(tools, 'create_file', { path: 'closed.txt', content: 'c' });
    expect(editorUpdates).toEqual([
      ['notes.txt', 'omega beta'],
      ['src/a.vx', '新内容'],
    ]);
    expect(treeRefreshes).toBe(2);
  });

  test('moves, deletions and writes are announced to the project with their relative paths, only when done', async () => {
    const tools = createAgentTools(project, config());
    await call(tools, 'rename_path', { old_path: './old.txt', new_path: 'src\\new.txt' });
    await call(tools, 'delete_file', { path: 'lib' });
    await call(tools, 'edit_file', { path: 'notes.txt', search: 'alpha', replace: 'omega' });
    await expect(call(tools, 'rename_path', { old_path: 'missing.txt', new_path: 'x.txt' })).rejects.toThrow();
    expect(fileChanges).toEqual(['moved old.txt src/new.txt', 'deleted lib', 'hold notes.txt']);
  });

  test('only the switched-on tools are offered, in their fixed order', () => {
    expect(Object.keys(createAgentTools(project, defaultPermissionConfig()))).toEqual([
      'read_file',
      'create_file',
      'edit_file',
      'create_directory',
      'rename_path',
    ]);
  });

  test('outside the desktop host no tool touches anything', async () => {
    const tools = createAgentTools(project, config());
    delete g.window;
    try {
      expect(await call(tools, 'read_file', { path: 'notes.txt' })).toEqual({ error: TOOL_TEXTS.noHostRead });
      expect(await call(tools, 'delete_file', { path: 'notes.txt' })).toEqual({ error: TOOL_TEXTS.noHost });
    } finally {
      g.window = { __VEXORIN_BRIDGE__: host.bridge };
    }
    expect(read('notes.txt')).toBe('alpha beta');
  });
});

describe('approval', () => {
  const waitFor = async (check: () => boolean) => {
    for (let i = 0; i < 200 && !check(); i++) await new Promise((r) => setTimeout(r, 10));
    expect(check()).toBe(true);
  };

  test('an edit waits for the user and changes nothing until approved; a rejection leaves the file alone', async () => {
    const tools = createAgentTools(project, config({ mode: 'supervised' }));
    const agent = () => useAgentStore.getState();

    const rejected = call(tools, 'edit_file', { path: 'notes.txt', search: 'beta', replace: 'gamma' });
    await waitFor(() => agent().pendingApproval !== null);
    expect(agent().pendingApproval).toMatchObject({ toolName: 'edit_file', args: { path: 'notes.txt' } });
    agent().answerApproval(false);
    expect(await rejected).toEqual({ error: REFUSALS.rejectedByUser });
    expect(read('notes.txt')).toBe('alpha beta');

    const approved = call(tools, 'edit_file', { path: 'notes.txt', search: 'beta', replace: 'gamma' });
    await waitFor(() => agent().pendingApproval !== null);
    await new Promise((r) => setTimeout(r, 50));
    expect(read('notes.txt')).toBe('alpha beta');
    agent().answerApproval(true);
    expect(await approved).toEqual({ success: true, message: '文件已修改: notes.txt' });
    expect(read('notes.txt')).toBe('alpha gamma');
  });

  test('a call approved after its turn was stopped does not run', async () => {
    const tools = createAgentTools(project, config({ mode: 'supervised' }));
    const abort = new AbortController();
    const pending = call(tools, 'delete_file', { path: 'notes.txt' }, abort.signal);
    await waitFor(() => useAgentStore.getState().pendingApproval !== null);
    abort.abort();
    useAgentStore.getState().answerApproval(true);
    expect(await pending).toEqual({ error: REFUSALS.rejectedByUser });
    expect(read('notes.txt')).toBe('alpha beta');
  });

  test('two edits of one file in one step run one after the other, so neither is lost', async () => {
    writeFileSync(join(project, 'pair.txt'), 'one two');
    const tools = createAgentTools(project, config());
    const results = await Promise.all([
      call(tools, 'edit_file', { path: 'pair.txt', search: 'one', replace: '1' }),
      call(tools, 'edit_file', { path: 'pair.txt', search: 'two', replace: '2' }),
    ]);
    expect(results.every((r) => r.success)).toBe(true);
    expect(read('pair.txt')).toBe('1 2');
  });
});

describe('the terminal tool', () => {
  const waitFor = async (check: () => boolean) => {
    for (let i = 0; i < 500 && !check(); i++) await new Promise((r) => setTimeout(r, 10));
    expect(check()).toBe(true);
  };
  // Running: the process is there and no zombie.
  const alive = (pid: number) => {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      return !/^[ZX]$/.test(stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3));
    } catch {
      return false;
    }
  };
  const pidIn = async (file: string) => {
    await waitFor(() => existsSync(join(project, file)) && read(file).endsWith('\n'));
    return Number(read(file));
  };

  test('the card shows the exact command line and folder; nothing runs until approved, nothing after a rejection', async () => {
    const tools = createAgentTools(project, config({ mode: 'supervised' }));
    const agent = () => useAgentStore.getState();
    const command = 'touch "made $((6*7)).txt" && echo made';
    const rejected = call(tools, 'run_terminal', { command });
    await waitFor(() => agent().pendingApproval !== null);
    expect(agent().pendingApproval).toMatchObject({
      toolName: 'run_terminal',
      details: [
        { label: TOOL_TEXTS.commandLabel, text: command },
        { label: TOOL_TEXTS.folderLabel, text: project },
      ],
    });
    agent().answerApproval(false);
    expect(await rejected).toEqual({ error: REFUSALS.rejectedByUser });
    const made = () => existsSync(join(project, 'made 42.txt'));
    expect(made()).toBe(false);

    const approved = call(tools, 'run_terminal', { command });
    await waitFor(() => agent().pendingApproval !== null);
    expect(made()).toBe(false);
    agent().answerApproval(true);
    expect(await approved).toEqual({ success: true, output: 'made\n退出码: 0' });
    expect(made()).toBe(true);
  });

  test("the turn's stop ends a running command with its background child at once", async () => {
    const tools = createAgentTools(project, config());
    const abort = new AbortController();
    const running = call(
      tools,
      'run_terminal',
      { command: 'sleep 1000 & echo $! > bg.pid; echo $$ > sh.pid; wait' },
      abort.signal,
    );
    const [shell, child] = [await pidIn('sh.pid'), await pidIn('bg.pid')];
    expect(alive(shell) && alive(child)).toBe(true);
    abort.abort();
    expect(await running).toEqual({ error: TOOL_TEXTS.commandFailed('命令已取消') });
    await waitFor(() => !alive(shell) && !alive(child));
  });

  test('a call of a turn that is over does nothing: stopped, or its project no longer open', async () => {
    const tools = createAgentTools(project, config());
    const stopped = new AbortController();
    stopped.abort();
    expect(await call(tools, 'run_terminal', { command: 'touch marker' }, stopped.signal)).toEqual({
      error: TOOL_TEXTS.turnEnded,
    });
    provideOpenProject({ ...openProject(), projectPath: () => join(root, 'other') });
    try {
      expect(await call(tools, 'run_terminal', { command: 'touch marker' })).toEqual({
        error: TOOL_TEXTS.projectSwitched,
      });
      expect(await call(tools, 'create_file', { path: 'marker', content: 'x' })).toEqual({
        error: TOOL_TEXTS.projectSwitched,
      });
    } finally {
      provideOpenProject({ ...openProject(), projectPath: () => project });
    }
    expect(existsSync(join(project, 'marker'))).toBe(false);
  });
});

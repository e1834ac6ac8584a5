// @vitest-environment node
// The assembled prompt: its sections from the settings and the editor, and (through the real native commands
// on a temp project) the code index's hits and the attached files.
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { installNativeHost } from '../../tests/lib/nativeHost.mjs';
import { NO_PROJECT, provideOpenProject } from '../base/openProject';
import { useAgentStore } from './agentStore';
import {
  DEFAULT_SYSTEM_PROMPT,
  NO_INDEX,
  defaultRules,
  defaultSettings,
  defaultSkills,
  useAiChatStore,
} from './aiChatStore';
import {
  ATTACHED_FOLDER_FILE_LIMIT,
  buildSystemPrompt,
  fetchIndexContext,
  listFolderFiles,
  readAttachedFiles,
} from './promptAssembly';

const root = realpathSync(mkdtempSync(join(tmpdir(), 'vexorin-prompt-')));
const project = join(root, 'project');

// The editor as the project store would show it.
let projectPath: string | null = null;
let tabs: Array<[string, string]> = [];
let active: string | null = null;

function write(files: Record<string, string>) {
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(project, path)), { recursive: true });
    writeFileSync(join(project, path), text);
  }
}

beforeAll(() => {
  provideOpenProject({
    ...NO_PROJECT,
    projectPath: () => projectPath,
    openFiles: () => new Map(tabs),
    openTabs: () => tabs.map(([id]) => id),
    activeTab: () => active,
    updateFileContent: () => {},
    refreshFileTree: async () => {},
  });
});

beforeEach(() => {
  projectPath = null;
  tabs = [];
  active = null;
  useAiChatStore.setState({
    settings: defaultSettings(),
    rules: defaultRules(),
    skills: defaultSkills(),
    attachedFiles: [],
    indexStatus: NO_INDEX,
  });
  useAgentStore.setState({ agentEnabled: false });
});

const RULES_SECTION =
  '\n\n【你必须严格遵守以下规则】\n' +
  defaultRules()
    .map((r) => `【规则: ${r.name}】${r.content}`)
    .join('\n');

describe('the base prompt', () => {
  test('the system prompt and the enabled rules, three line feeds apart', () => {
    useAiChatStore.getState().toggleRule('code-context');
    const { prompt, summary } = buildSystemPrompt('你好');
    const rules = defaultRules().filter((r) => r.id !== 'code-context');
    expect(prompt).toBe(
      DEFAULT_SYSTEM_PROMPT +
        '\n\n\n【你必须严格遵守以下规则】\n' +
        rules.map((r) => `【规则: ${r.name}】${r.content}`).join('\n'),
    );
    expect(summary).toEqual({
      rules: rules.map((r) => r.name),
      skills: [],
      indexHits: [],
      files: [],
      promptLength: prompt.length,
      problems: [],
    });
  });

  test.each([
    // A skill enters once however many of its keywords occur, whatever their case.
    ['这个 BUG 要修复', ['代码修复'], '（见上方代码上下文）'],
    // The message fills "{description}" as typed, dollar signs included.
    ['写一个 $& 和 $1 的函数', ['代码生成'], '写一个 $& 和 $1 的函数'],
    ['随便聊聊', [], null],
  ])('skills triggered by %j', (message, names, filled) => {
    const { prompt, summary } = buildSystemPrompt(message);
    expect(summary.skills).toEqual(names);
    if (filled === null) {
      expect(prompt).not.toContain('【以下技能已被用户消息触发】');
      return;
    }
    const skill = defaultSkills().find((s) => s.name === names[0])!;
    const template = skill.promptTemplate.replace(/\{code\}|\{description\}/, () => filled);
    expect(prompt.endsWith(`\n\n\n【以下技能已被用户消息触发】\n【已激活技能: ${skill.name}】\n${template}`)).toBe(
      true,
    );
  });

  test('editor files: the active one cut at 3000, the other tabs at 500, diff tabs and empty texts left out', () => {
    tabs = [
      ['diff://working/a.vx', 'diff'],
      ['a.vx', 'a'.repeat(3000)],
      ['b.vx', 'b'.repeat(501)],
      ['empty.vx', ''],
      ['c.vx', 'c'.repeat(500)],
    ];
    active = 'a.vx';
    const fence = '```';
    let { prompt, summary } = buildSystemPrompt('看看');
    // After the system prompt, the rules section and the line feed that joins each section.
    expect(prompt.slice(DEFAULT_SYSTEM_PROMPT.length + 1 + RULES_SECTION.length + 1)).toBe(
      '\n\n【当前编辑器中打开的文件内容】\n' +
        [
          `[当前编辑文件: a.vx]\n${fence}\n${'a'.repeat(3000)}\n${fence}`,
          `[已打开文件: b.vx]\n${fence}\n${'b'.repeat(500)}\n// ...(摘要)\n${fence}`,
          `[已打开文件: c.vx]\n${fence}\n${'c'.repeat(500)}\n${fence}`,
        ].join('\n\n'),
    );
    expect(summary.files).toEqual(['a.vx', 'b.vx', 'c.vx']);

    tabs[1] = ['a.vx', 'a'.repeat(3001)];
    ({ prompt } = buildSystemPrompt('看看'));
    expect(prompt).toContain(`[当前编辑文件: a.vx]\n${fence}\n${'a'.repeat(3000)}\n// ...(已截断)\n${fence}`);

    // A cut never splits a character made of two code units.
    tabs[1] = ['a.vx', 'a'.repeat(2999) + '😀'];
    ({ prompt } = buildSystemPrompt('看看'));
    expect(prompt).toContain(`\n${'a'.repeat(2999)}\n// ...(已截断)`);

    active = 'diff://working/a.vx';
    tabs = [['diff://working/a.vx', 'diff']];
    expect(buildSystemPrompt('看看').prompt).not.toContain('【当前编辑器中打开的文件内容】');

    tabs = [['a.vx', 'a']];
    active = 'a.vx';
    useAiChatStore.getState().setSettings({ includeActiveFile: false });
    expect(buildSystemPrompt('看看').summary.files).toEqual([]);
  });

  test('the agent block needs agent mode and an open project', () => {
    useAgentStore.setState({ agentEnabled: true });
    expect(buildSystemPrompt('x').prompt).not.toContain('【Agent 模式】');
    projectPath = project;
    const { prompt } = buildSystemPrompt('x');
    expect(prompt).toMatch(
      /\n\n\n【Agent 模式】\n你现在具备.*\n重要规则：\n1\. .*\n2\. .*\n3\. .*\n4\. 读取文件后必须执行实际修改，不要只给出文字说明$/,
    );
  });
});

describe('with the native side', () => {
  let host: Awaited<ReturnType<typeof installNativeHost>>;

  beforeAll(async () => {
    host = await installNativeHost();
  }, 30_000);

  afterAll(async () => {
    await host?.uninstall();
    rmSync(root, { recursive: true, force: true });
  });

  beforeEach(() => {
    rmSync(project, { recursive: true, force: true });
    write({
      'tools/config.py': 'def parse_config(path):\n    return open(path).read()\n',
      'src/a.vx': '甲',
      'src/lib/b.vx': '乙',
      'src/empty.vx': '',
      'docs/readme.md': 'read me',
    });
    projectPath = project;
  });

  test('without an index the first message builds one, then its hits go in', async () => {
    const { section, hits } = await fetchIndexContext('parse_config');
    expect(useAiChatStore.getState().indexStatus).toMatchObject({ exists: true, meta: { project_path: project } });
    expect(hits[0]).toEqual({ file: 'tools/config.py', name: 'parse_config', kind: 'function' });
    expect(
      section.startsWith(
        '\n\n【本地代码索引检索结果】\n[文件: tools/config.py | function parse_config | 行: 1-2]\n```\n',
      ),
    ).toBe(true);
    expect(section).toContain('def parse_config(path):\n    return open(path).read()\n```');

    // Nothing found, the index switched off, no project: no section, no hits, nothing to report.
    const nothing = { section: '', hits: [], problems: [] };
    expect(await fetchIndexContext('zzzz')).toEqual(nothing);
    useAiChatStore.getState().setSettings({ useCodeIndex: false });
    expect(await fetchIndexContext('parse_config')).toEqual(nothing);
    useAiChatStore.getState().setSettings({ useCodeIndex: true });
    projectPath = null;
    expect(await fetchIndexContext('parse_config')).toEqual(nothing);
  });

  test('a failing index build leaves the section out and says so', async () => {
    // The index folder cannot be made where a file stands in its way.
    const indexes = join(dirname(host.server.home), 'data', 'VexOrinIDE', 'code_index');
    rmSync(indexes, { recursive: true, force: true });
    writeFileSync(indexes, 'in the way');
    const { section, hits, problems } = await fetchIndexContext('parse_config');
    expect({ section, hits }).toEqual({ section: '', hits: [] });
    expect(problems).toHaveLength(1);
    expect(problems[0]).toMatch(/^代码索引构建失败，未附带索引结果: \S/);
    expect(useAiChatStore.getState().indexStatus).toEqual(NO_INDEX);
    rmSync(indexes, { force: true });
  });

  test('attached files and folders: folders expanded in tree order, empty and repeated files as they come, missing ones reported', async () => {
    expect(await listFolderFiles('src')).toEqual(['src/lib/b.vx', 'src/a.vx', 'src/empty.vx']);
    for (const path of ['src/', 'docs/readme.md', 'src/a.vx', 'gone.txt', 'gone/'])
      useAiChatStore.getState().addAttachedFile(path);
    const { section, files, problems } = await readAttachedFiles();
    expect(files).toEqual(['src/lib/b.vx', 'src/a.vx', 'docs/readme.md', 'src/a.vx']);
    expect(problems).toEqual([
      expect.stringMatching(/^附加文件夹无法读取: gone \(\S.*\)$/),
      expect.stringMatching(/^附加文件无法读取: gone\.txt \(\S.*\)$/),
    ]);
    const block = (path: string, text: string) => `[附加文件: ${path}]\n\`\`\`\n${text}\n\`\`\``;
    expect(section).toBe(
      '\n\n【用户手动附加的文件内容】\n' +
        [
          block('src/lib/b.vx', '乙'),
          block('src/a.vx', '甲'),
          block('docs/readme.md', 'read me'),
          block('src/a.vx', '甲'),
        ].join('\n\n'),
    );
  });

  test('a large folder brings a bounded number of files and the prompt names the rest', async () => {
    const many: Record<string, string> = {};
    for (let i = 0; i < ATTACHED_FOLDER_FILE_LIMIT + 3; i++)
      many[`many/f${String(i).padStart(2, '0')}.txt`] = `file ${i}`;
    write(many);
    useAiChatStore.getState().addAttachedFile('many/');
    const { section, files } = await readAttachedFiles();
    expect(files).toHaveLength(ATTACHED_FOLDER_FILE_LIMIT);
    const left = Object.keys(many).slice(ATTACHED_FOLDER_FILE_LIMIT);
    expect(section).toContain(`【以下 3 个附加文件超出附加上限（每个文件夹最多 ${ATTACHED_FOLDER_FILE_LIMIT} 个文件`);
    expect(section.endsWith(left.join('\n'))).toBe(true);
  });

  test('attachments stop at the byte budget; what did not fit is named, not read', async () => {
    const big: Record<string, string> = {};
    // Each block holds 3000 characters of three bytes: about 9 KB a file.
    for (let i = 0; i < 14; i++) big[`big/f${String(i).padStart(2, '0')}.txt`] = '字'.repeat(4000);
    write(big);
    useAiChatStore.getState().addAttachedFile('big/');
    const { section, files } = await readAttachedFiles();
    expect(files.length).toBe(10);
    expect(section).toContain('【以下 4 个附加文件超出附加上限');
    expect(section).toContain('// ...(已截断)');
  });
});

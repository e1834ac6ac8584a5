// The system prompt of one message: the settings' prompt, the enabled rules, the skills the message triggers,
// the files open in the editor, the agent block, then the code index's hits and the attached files. Each
// section after the first starts with two line feeds of its own.
import { invoke } from '../base/host';
import { openProject } from '../base/openProject';
import { resolveToolPath, useAgentStore } from './agentStore';
import { useAiChatStore, type IndexMeta } from './aiChatStore';
import { failureText } from './apiKeys';
import { firstUnits } from './textCut';

export interface IndexHit {
  file: string;
  name: string;
  kind: string;
}

// What went into one prompt; the chat panel shows it with the reply.
export interface ChatContextSummary {
  rules: string[];
  skills: string[];
  indexHits: IndexHit[];
  // Editor files first, then attached files.
  files: string[];
  // In UTF-16 code units.
  promptLength: number;
  // What was meant to go in but failed (the index, an attachment), one line each, for the user to see.
  problems: string[];
}

export const PROBLEM_TEXTS = {
  indexBuild: (e: unknown) => `代码索引构建失败，未附带索引结果: ${failureText(e)}`,
  indexSearch: (e: unknown) => `代码索引检索失败，未附带索引结果: ${failureText(e)}`,
  folder: (folder: string, e: unknown) => `附加文件夹无法读取: ${folder} (${failureText(e)})`,
  file: (path: string, e: unknown) => `附加文件无法读取: ${path} (${failureText(e)})`,
};

interface CodeSnippet {
  file_path: string;
  kind: string;
  name: string;
  content: string;
  start_line: number;
  end_line: number;
}

interface TreeNode {
  label: string;
  children?: TreeNode[];
}

export const ACTIVE_FILE_LIMIT = 3000;
export const OTHER_TAB_LIMIT = 500;
export const ATTACHED_FILE_LIMIT = 3000;
// An attached folder brings at most this many files, and all attachments together at most this many bytes
// (UTF-8, of the cut contents), so one folder cannot swamp the prompt. What is left out is named.
export const ATTACHED_FOLDER_FILE_LIMIT = 30;
export const ATTACHMENT_BYTE_BUDGET = 96 * 1024;
const OMITTED_NAMES_SHOWN = 20;

export const REMINDER = '【重要提醒】回答用户问题时，你必须优先参考上方提供的本地代码片段和文件内容。';

const AGENT_BLOCK = [
  '【Agent 模式】',
  '你现在具备直接操作项目文件的能力。你可以使用提供的工具来读取、创建、编辑、删除文件和目录。',
  '重要规则：',
  '1. 文件路径必须是相对于项目根目录的相对路径',
  '2. 如果不确定文件内容，先使用 read_file 查看',
  '3. edit_file 的 search 参数必须精确匹配文件中的现有内容',
  '4. 读取文件后必须执行实际修改，不要只给出文字说明',
].join('\n');

const fence = '```';

// A titled copy of a text, cut to `limit` with `marker` on a line of its own after the cut.
function fileBlock(title: string, text: string, limit: number, marker: string): string {
  const cut = text.length > limit ? `${firstUnits(text, limit)}\n${marker}` : text;
  return `${title}\n${fence}\n${cut}\n${fence}`;
}

const section = (heading: string, body: string) => `\n\n${heading}\n${body}`;

// Native paths are the project folder, "/" and the project-relative path, with "/" throughout.
const nativePath = (projectPath: string, relative: string) =>
  resolveToolPath(projectPath, relative).replace(/\\/g, '/');

function triggeredSkills(message: string) {
  const lower = message.toLowerCase();
  return useAiChatStore
    .getState()
    .skills.filter((s) => s.enabled && s.triggerKeywords.some((k) => k !== '' && lower.includes(k.toLowerCase())));
}

function editorBlocks(): { blocks: string[]; files: string[] } {
  const project = openProject();
  const openFiles = project.openFiles();
  const active = project.activeTab();
  const isFileTab = (id: string | null): id is string => id !== null && !id.startsWith('diff://');
  const blocks: string[] = [];
  const files: string[] = [];
  if (isFileTab(active)) {
    const text = openFiles.get(active);
    if (text) {
      blocks.push(fileBlock(`[当前编辑文件: ${active}]`, text, ACTIVE_FILE_LIMIT, '// ...(已截断)'));
      files.push(active);
    }
  }
  for (const id of project.openTabs()) {
    if (id === active || !isFileTab(id)) continue;
    const text = openFiles.get(id);
    if (!text) continue;
    blocks.push(fileBlock(`[已打开文件: ${id}]`, text, OTHER_TAB_LIMIT, '// ...(摘要)'));
    files.push(id);
  }
  return { blocks, files };
}

// The base prompt for `message` (trimmed, as sent) and its summary so far (no index hits or attachments yet).
export function buildSystemPrompt(message: string): { prompt: string; summary: ChatContextSummary } {
  const { settings, rules } = useAiChatStore.getState();
  const sections: string[] = [];
  if (settings.systemPrompt) sections.push(settings.systemPrompt);

  const enabledRules = rules.filter((r) => r.enabled);
  if (enabledRules.length) {
    const body = enabledRules.map((r) => `【规则: ${r.name}】${r.content}`).join('\n');
    sections.push(section('【你必须严格遵守以下规则】', body));
  }

  const skills = triggeredSkills(message);
  if (skills.length) {
    const fill = (template: string) =>
      template.replaceAll('{code}', '（见上方代码上下文）').replaceAll('{description}', () => message);
    const body = skills.map((s) => `【已激活技能: ${s.name}】\n${fill(s.promptTemplate)}`).join('\n\n');
    sections.push(section('【以下技能已被用户消息触发】', body));
  }

  const editor = settings.includeActiveFile ? editorBlocks() : { blocks: [], files: [] };
  if (editor.blocks.length) sections.push(section('【当前编辑器中打开的文件内容】', editor.blocks.join('\n\n')));

  if (useAgentStore.getState().agentEnabled && openProject().projectPath() !== null)
    sections.push(`\n\n${AGENT_BLOCK}`);

  const prompt = sections.join('\n');
  return {
    prompt,
    summary: {
      rules: enabledRules.map((r) => r.name),
      skills: skills.map((s) => s.name),
      indexHits: [],
      files: editor.files,
      promptLength: prompt.length,
      problems: [],
    },
  };
}

// The code index's hits for the message; without an index one is built first. A failure gives no hits and
// the line that says so.
export async function fetchIndexContext(
  message: string,
): Promise<{ section: string; hits: IndexHit[]; problems: string[] }> {
  const none = { section: '', hits: [], problems: [] };
  const { settings, setIndexStatus } = useAiChatStore.getState();
  const projectPath = openProject().projectPath();
  if (!settings.useCodeIndex || projectPath === null) return none;
  let problem = PROBLEM_TEXTS.indexSearch;
  try {
    const status = await invoke<{ exists: boolean }>('get_index_status', { projectPath });
    if (!status.exists) {
      problem = PROBLEM_TEXTS.indexBuild;
      const meta = await invoke<IndexMeta>('build_code_index', { projectPath });
      setIndexStatus({ exists: true, meta });
      problem = PROBLEM_TEXTS.indexSearch;
    }
    const results = await invoke<Array<{ snippet: CodeSnippet }>>('search_code_index', {
      projectPath,
      query: message,
      maxResults: settings.maxSearchResults,
    });
    if (!results.length) return none;
    const blocks = results.map(({ snippet: s }) =>
      [
        `[文件: ${s.file_path} | ${s.kind} ${s.name} | 行: ${s.start_line}-${s.end_line}]`,
        fence,
        s.content,
        fence,
      ].join('\n'),
    );
    return {
      section: section('【本地代码索引检索结果】', blocks.join('\n\n')),
      hits: results.map(({ snippet: s }) => ({ file: s.file_path, name: s.name, kind: s.kind })),
      problems: [],
    };
  } catch (e) {
    console.warn('[AI SDK] 代码索引检索失败:', e);
    return { ...none, problems: [problem(e)] };
  }
}

// Every file below a project folder ("" is the project itself), depth first in the tree's order. A listing
// that fails throws the native failure.
export async function listFolderFiles(folder: string): Promise<string[]> {
  const projectPath = openProject().projectPath();
  if (projectPath === null) return [];
  const tree = await invoke<TreeNode[]>('read_directory', { path: nativePath(projectPath, folder) });
  const files: string[] = [];
  const walk = (nodes: TreeNode[], prefix: string) => {
    for (const node of nodes) {
      if (Array.isArray(node.children)) walk(node.children, `${prefix}${node.label}/`);
      else files.push(`${prefix}${node.label}`);
    }
  };
  walk(tree, folder === '' ? '' : `${folder}/`);
  return files;
}

function omittedNote(omitted: string[]): string {
  const shown = omitted.slice(0, OMITTED_NAMES_SHOWN);
  if (omitted.length > shown.length) shown.push(`…（另有 ${omitted.length - shown.length} 个）`);
  const limits = `每个文件夹最多 ${ATTACHED_FOLDER_FILE_LIMIT} 个文件，合计最多 ${ATTACHMENT_BYTE_BUDGET / 1024} KB`;
  return `【以下 ${omitted.length} 个附加文件超出附加上限（${limits}），未包含】\n${shown.join('\n')}`;
}

// The attached files (folders expanded), read one after another; empty files are skipped, and a file or
// folder that cannot be read is left out with the line that says so.
export async function readAttachedFiles(): Promise<{ section: string; files: string[]; problems: string[] }> {
  const { attachedFiles } = useAiChatStore.getState();
  const projectPath = openProject().projectPath();
  const problems: string[] = [];
  if (!attachedFiles.length || projectPath === null) return { section: '', files: [], problems };

  const paths: string[] = [];
  const omitted: string[] = [];
  for (const entry of attachedFiles) {
    if (!entry.endsWith('/')) {
      paths.push(entry);
      continue;
    }
    const folder = entry.slice(0, -1);
    let inFolder: string[];
    try {
      inFolder = await listFolderFiles(folder);
    } catch (e) {
      problems.push(PROBLEM_TEXTS.folder(folder, e));
      continue;
    }
    paths.push(...inFolder.slice(0, ATTACHED_FOLDER_FILE_LIMIT));
    omitted.push(...inFolder.slice(ATTACHED_FOLDER_FILE_LIMIT));
  }

  const blocks: string[] = [];
  const files: string[] = [];
  let bytes = 0;
  const encoder = new TextEncoder();
  for (const [i, path] of paths.entries()) {
    let content: string;
    try {
      content = await invoke<string>('read_file_content', { path: nativePath(projectPath, path) });
    } catch (e) {
      problems.push(PROBLEM_TEXTS.file(path, e));
      continue;
    }
    if (!content) continue;
    const block = fileBlock(`[附加文件: ${path}]`, content, ATTACHED_FILE_LIMIT, '// ...(已截断)');
    const size = encoder.encode(block).length;
    if (bytes + size > ATTACHMENT_BYTE_BUDGET) {
      // In the order they were attached: this one and everything after it stay out.
      omitted.unshift(...paths.slice(i));
      break;
    }
    bytes += size;
    blocks.push(block);
    files.push(path);
  }
  if (!blocks.length && !omitted.length) return { section: '', files, problems };
  const parts = omitted.length ? [...blocks, omittedNote(omitted)] : blocks;
  return { section: section('【用户手动附加的文件内容】', parts.join('\n\n')), files, problems };
}

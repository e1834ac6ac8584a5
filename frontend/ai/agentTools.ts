// The agent's tools: what the model may do to the open project, each over the native file commands, behind
// the permission checks and the user's approval. A tool set is made for one turn and keeps the permission
// configuration it was made with for the whole turn.
//
// Every call runs the same start: the host is there, every path passes the checks (and the native side
// confirms it stays in the project), what can be refused without touching a file is refused, and then the
// user approves when the call needs it. Only then does the tool touch anything.
import { tool, type Tool, type ToolSet } from 'ai';
import { z } from 'zod';
import { hasHost, invoke } from '../base/host';
import { openProject } from '../base/openProject';
import {
  REFUSALS,
  checkFileSize,
  checkToolPaths,
  confirmInsideProject,
  needsConfirmation,
  offeredTools,
  resolveToolPath,
  useAgentStore,
  type AgentPermissionConfig,
  type ApprovalDetail,
  type CheckedPath,
} from './agentStore';
import { failureText } from './apiKeys';
import { firstUnits } from './textCut';

export const TOOL_TEXTS = {
  noHostRead: '当前不在桌面应用环境中，无法执行文件操作',
  noHost: '当前不在桌面应用环境中',
  emptySearch: 'search 参数不能为空，请提供文件中要替换的原始文本。',
  notFound: '未找到要替换的文本。请确保 search 参数精确匹配文件中的内容。',
  notUnique: (count: number) => `找到 ${count} 处匹配，请提供更精确的搜索文本以确保唯一匹配。`,
  unreadable: (path: string) => `无法读取: ${path}`,
  created: (path: string) => `文件已创建: ${path}`,
  edited: (path: string) => `文件已修改: ${path}`,
  deleted: (path: string) => `已删除: ${path}`,
  directoryCreated: (path: string) => `目录已创建: ${path}`,
  renamed: (from: string, to: string) => `已重命名: ${from} → ${to}`,
  commandFailed: (text: string) => `命令执行失败: ${text}`,
  turnEnded: '本轮对话已结束，操作未执行',
  projectSwitched: '项目已切换，操作未执行',
  commandLabel: '命令',
  folderLabel: '目录',
};

// A read without a line range returns at most this many code units.
export const READ_LIMIT = 10_000;

export type ToolResult =
  | { error: string }
  | { success: true; message: string }
  | { file: string; lines: string; content: string }
  | { directory: string; listing: string }
  | { success: true; output: unknown };

interface TreeNode {
  label: string;
  children?: TreeNode[];
}

interface CallContext {
  projectPath: string;
  config: AgentPermissionConfig;
}

// One call's own context: the turn's stop reaches a tool that is running through `abortSignal`.
interface CallRun {
  abortSignal: AbortSignal | undefined;
}

interface ToolSpec<I> {
  description: string;
  inputSchema: z.ZodType<I>;
  // The path arguments, in argument order.
  paths(input: I): string[];
  // A refusal that needs no file: asked before the user is, so nobody approves a call refused anyway.
  refuse?(input: I, config: AgentPermissionConfig): string | null;
  // What the approval card shows besides the arguments.
  approvalDetails?(input: I, ctx: CallContext): ApprovalDetail[];
  // Calls that change something run one after another, so two edits of one file never interleave.
  changes: boolean;
  run(input: I, paths: CheckedPath[], ctx: CallContext, call: CallRun): Promise<ToolResult>;
}

const text = (description: string) => z.string().describe(description);

// A native failure that the tool does not handle ends the call as a tool error carrying the native text.
async function native<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(cmd, args);
  } catch (e) {
    throw new Error(failureText(e));
  }
}

const isOpen = (relative: string) => openProject().openFiles().has(relative);

function showInEditor(relative: string, content: string): void {
  if (isOpen(relative)) openProject().updateFileContent(relative, content);
}

function countOccurrences(haystack: string, needle: string): number {
  let count = 0;
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) count++;
  return count;
}

// One line per node in the tree's order, two blanks per level, a folder being any node with a children list.
function treeListing(nodes: TreeNode[], depth = 0, lines: string[] = []): string[] {
  for (const node of nodes) {
    lines.push(`${'  '.repeat(depth)}${node.children ? '📁 ' : '📄 '}${node.label}`);
    if (node.children) treeListing(node.children, depth + 1, lines);
  }
  return lines;
}

const readFileSchema = z.object({
  path: text('文件或目录的相对路径（相对于项目根目录，传 "." 可查看根目录结构）'),
  start_line: z.number().optional().describe('起始行号，从 1 开始'),
  end_line: z.number().optional().describe('结束行号（包含）'),
});

const readFile: ToolSpec<z.infer<typeof readFileSchema>> = {
  description: '读取项目中的文件内容，或查看目录结构。大文件会自动截断。',
  inputSchema: readFileSchema,
  paths: (input) => [input.path],
  changes: false,
  async run({ path, start_line, end_line }, [target], { config }) {
    let content: string | undefined;
    let failure: unknown;
    try {
      content = await invoke<string>('read_file_content', { path: target.full });
    } catch (e) {
      failure = e;
    }
    if (content === undefined) {
      try {
        const tree = await invoke<TreeNode[]>('read_directory', { path: target.full });
        return { directory: path.trim() === '' ? '.' : path, listing: treeListing(tree).join('\n') };
      } catch {
        return { error: failureText(failure ?? '') || TOOL_TEXTS.unreadable(path) };
      }
    }
    const tooLarge = checkFileSize(content, config);
    if (tooLarge) return { error: tooLarge };
    const lines = content.split('\n');
    const total = lines.length;
    const start = Math.trunc(start_line ?? 0);
    const end = Math.trunc(end_line ?? 0);
    if (start !== 0 || end !== 0) {
      const first = Math.max(1, start_line === undefined ? 1 : start);
      const last = Math.min(total, end_line === undefined ? total : end);
      const range = first > last ? '' : lines.slice(first - 1, last).join('\n');
      return { file: path, lines: `${first}-${last}/${total}`, content: range };
    }
    if (content.length > READ_LIMIT) {
      const cut = firstUnits(content, READ_LIMIT);
      const shown = cut.split('\n').length;
      return {
        file: path,
        lines: `前 ${shown} 行 / 共 ${total} 行（已截断，使用 start_line/end_line 分段读取）`,
        content: cut,
      };
    }
    return { file: path, lines: `共 ${total} 行`, content };
  },
};

const createFileSchema = z.object({ path: text('文件相对路径'), content: text('文件内容') });

const createFile: ToolSpec<z.infer<typeof createFileSchema>> = {
  description: '在项目中创建新文件并写入内容。',
  inputSchema: createFileSchema,
  paths: (input) => [input.path],
  refuse: (input, config) => checkFileSize(input.content, config),
  changes: true,
  async run({ path, content }, [target], { projectPath }) {
    const slash = target.relative.lastIndexOf('/');
    // The parent inside the project; a file at the top needs none (and the folder above the project is not ours).
    if (slash > 0) {
      await invoke('create_directory', { path: resolveToolPath(projectPath, target.relative.slice(0, slash)) }).catch(
        () => {},
      );
    }
    await openProject().holdFiles(target.relative, async () => {
      await native('write_file_content', { path: target.full, content });
      showInEditor(target.relative, content);
    });
    await openProject().refreshFileTree();
    return { success: true, message: TOOL_TEXTS.created(path) };
  },
};

const editFileSchema = z.object({
  path: text('文件相对路径'),
  search: text('要替换的原始文本（必须精确匹配文件中的内容）'),
  replace: text('替换后的新文本'),
});

const editFile: ToolSpec<z.infer<typeof editFileSchema>> = {
  description: '修改已有文件的内容。使用搜索替换方式精确修改。',
  inputSchema: editFileSchema,
  paths: (input) => [input.path],
  // An empty text "occurs" everywhere; it never names one place to change.
  refuse: (input) => (input.search === '' ? TOOL_TEXTS.emptySearch : null),
  changes: true,
  async run({ path, search, replace }, [target], { config }) {
    const before = await native<string>('read_file_content', { path: target.full });
    const tooLarge = checkFileSize(before, config);
    if (tooLarge) return { error: tooLarge };
    const at = before.indexOf(search);
    if (at < 0) return { error: TOOL_TEXTS.notFound };
    const count = countOccurrences(before, search);
    if (count > 1) return { error: TOOL_TEXTS.notUnique(count) };
    // Concatenated, not String.replace: "$&" and its kind in `replace` are text, not patterns.
    const after = before.slice(0, at) + replace + before.slice(at + search.length);
    const afterTooLarge = checkFileSize(after, config);
    if (afterTooLarge) return { error: afterTooLarge };
    await openProject().holdFiles(target.relative, async () => {
      await native('write_file_content', { path: target.full, content: after });
      showInEditor(target.relative, after);
    });
    return { success: true, message: TOOL_TEXTS.edited(path) };
  },
};

const pathSchema = (description: string) => z.object({ path: text(description) });
const deleteFileSchema = pathSchema('文件或目录的相对路径');

const deleteFile: ToolSpec<z.infer<typeof deleteFileSchema>> = {
  description: '删除项目中的文件或目录。',
  inputSchema: deleteFileSchema,
  paths: (input) => [input.path],
  changes: true,
  async run({ path }, [target]) {
    await openProject().deleteFiles(target.relative, () => native('delete_path', { path: target.full }));
    await openProject().refreshFileTree();
    return { success: true, message: TOOL_TEXTS.deleted(path) };
  },
};

const createDirectorySchema = pathSchema('目录相对路径');

const createDirectory: ToolSpec<z.infer<typeof createDirectorySchema>> = {
  description: '在项目中创建新目录。',
  inputSchema: createDirectorySchema,
  paths: (input) => [input.path],
  changes: true,
  async run({ path }, [target]) {
    await native('create_directory', { path: target.full });
    await openProject().refreshFileTree();
    return { success: true, message: TOOL_TEXTS.directoryCreated(path) };
  },
};

const renamePathSchema = z.object({ old_path: text('原始相对路径'), new_path: text('新的相对路径') });

const renamePath: ToolSpec<z.infer<typeof renamePathSchema>> = {
  description: '重命名或移动文件/目录。',
  inputSchema: renamePathSchema,
  paths: (input) => [input.old_path, input.new_path],
  changes: true,
  async run({ old_path, new_path }, [from, to]) {
    await openProject().moveFiles(from.relative, to.relative, () =>
      native('rename_path', { oldPath: from.full, newPath: to.full }),
    );
    await openProject().refreshFileTree();
    return { success: true, message: TOOL_TEXTS.renamed(old_path, new_path) };
  },
};

const runTerminalSchema = z.object({ command: text('要执行的 shell 命令') });

let runCount = 0;
// Names one command run, so the turn's stop can end it.
const newRunId = () => `run-${++runCount}-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;

const runTerminal: ToolSpec<z.infer<typeof runTerminalSchema>> = {
  description: '在终端中执行命令。',
  inputSchema: runTerminalSchema,
  paths: () => [],
  // The command line exactly as it will run, and where.
  approvalDetails: ({ command }, { projectPath }) => [
    { label: TOOL_TEXTS.commandLabel, text: command },
    { label: TOOL_TEXTS.folderLabel, text: projectPath },
  ],
  changes: true,
  async run({ command }, _paths, { projectPath }, { abortSignal }) {
    const runId = newRunId();
    // The native side ends the command's whole process group at once.
    const cancel = () => void invoke('cancel_shell_command', { runId }).catch(() => {});
    abortSignal?.addEventListener('abort', cancel, { once: true });
    try {
      const output = await invoke('run_shell_command', { command, cwd: projectPath, projectPath, runId });
      return { success: true, output };
    } catch (e) {
      return { error: TOOL_TEXTS.commandFailed(failureText(e)) };
    } finally {
      abortSignal?.removeEventListener('abort', cancel);
    }
  },
};

type CallQueue = ReturnType<typeof serialQueue>;

const BUILDERS: Record<string, (ctx: CallContext, inTurn: CallQueue) => Tool> = {
  read_file: (ctx, inTurn) => agentTool('read_file', readFile, ctx, inTurn),
  create_file: (ctx, inTurn) => agentTool('create_file', createFile, ctx, inTurn),
  edit_file: (ctx, inTurn) => agentTool('edit_file', editFile, ctx, inTurn),
  delete_file: (ctx, inTurn) => agentTool('delete_file', deleteFile, ctx, inTurn),
  create_directory: (ctx, inTurn) => agentTool('create_directory', createDirectory, ctx, inTurn),
  rename_path: (ctx, inTurn) => agentTool('rename_path', renamePath, ctx, inTurn),
  run_terminal: (ctx, inTurn) => agentTool('run_terminal', runTerminal, ctx, inTurn),
};

// Why a call of a turn that is over (stopped, or its project no longer open) must not act; null while it may.
function turnOver(ctx: CallContext, abortSignal: AbortSignal | undefined): string | null {
  if (abortSignal?.aborted) return TOOL_TEXTS.turnEnded;
  if (openProject().projectPath() !== ctx.projectPath) return TOOL_TEXTS.projectSwitched;
  return null;
}

// The common start of a call, up to and including the user's decision: null to go on, or the refusal.
async function admit<I>(
  name: string,
  spec: ToolSpec<I>,
  input: I,
  ctx: CallContext,
  recordId: string,
  abortSignal: AbortSignal | undefined,
): Promise<{ error: string } | { paths: CheckedPath[] }> {
  if (!hasHost()) return { error: name === 'read_file' ? TOOL_TEXTS.noHostRead : TOOL_TEXTS.noHost };
  const over = turnOver(ctx, abortSignal);
  if (over) return { error: over };
  const checked = checkToolPaths(name, ctx.projectPath, spec.paths(input), ctx.config);
  if ('error' in checked) return checked;
  const outside = checked.paths.length ? await confirmInsideProject(ctx.projectPath, checked.paths) : null;
  if (outside) return { error: outside };
  const refusal = spec.refuse?.(input, ctx.config);
  if (refusal) return { error: refusal };
  if (needsConfirmation(name, ctx.config)) {
    const agent = useAgentStore.getState();
    const record = agent.toolCalls.find((c) => c.id === recordId);
    agent.updateToolCall(recordId, { status: 'awaiting-approval' });
    const approved = record ? await agent.requestApproval(record) : false;
    // A turn stopped while the call waited counts as a refusal, whatever the answer.
    if (!approved || abortSignal?.aborted) return { error: REFUSALS.rejectedByUser };
  }
  return checked;
}

// Runs `job`s one after another in the order they were handed in.
function serialQueue() {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(job: () => Promise<T>): Promise<T> => {
    const next = tail.then(job, job);
    tail = next.catch(() => {});
    return next;
  };
}

function agentTool<I>(name: string, spec: ToolSpec<I>, ctx: CallContext, inTurn: CallQueue): Tool {
  return tool({
    description: spec.description,
    inputSchema: spec.inputSchema,
    execute: async (input: I, { toolCallId, abortSignal }) => {
      const agent = useAgentStore.getState();
      const recordId = agent.addToolCall({
        toolName: name,
        args: input as Record<string, unknown>,
        toolCallId,
        details: spec.approvalDetails?.(input, ctx) ?? [],
      });
      agent.incrementTurnCallCount();
      const settle = (status: string) => useAgentStore.getState().updateToolCall(recordId, { status });
      try {
        const admitted = await admit(name, spec, input, ctx, recordId, abortSignal);
        if ('error' in admitted) {
          settle('refused');
          return admitted;
        }
        // Asked again when its turn comes: a queued call whose turn ended meanwhile does nothing.
        const run = async (): Promise<ToolResult> => {
          const over = turnOver(ctx, abortSignal);
          if (over) return { error: over };
          settle('running');
          return spec.run(input, admitted.paths, ctx, { abortSignal });
        };
        const result = await (spec.changes ? inTurn(run) : run());
        settle('error' in result ? 'failed' : 'done');
        return result;
      } catch (e) {
        settle('failed');
        throw e;
      }
    },
  });
}

// The tools offered for one turn: those whose permission row is switched on, in their fixed order.
export function createAgentTools(projectPath: string, config: AgentPermissionConfig): ToolSet {
  const ctx: CallContext = { projectPath, config };
  const inTurn = serialQueue();
  const tools: ToolSet = {};
  for (const name of offeredTools(config)) tools[name] = BUILDERS[name](ctx, inTurn);
  return tools;
}

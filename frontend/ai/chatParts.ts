// What the chat panel draws of a conversation, worked out apart from the drawing: a message's text, its tool
// calls, the texts of a tool card, and the chips of the context and attachment rows.
import type { UIMessage } from 'ai';

export interface ToolCallView {
  toolName: string;
  toolCallId: string;
  state: string;
  input: unknown;
  output: unknown;
  errorText: string | undefined;
}

type Part = UIMessage['parts'][number];

// The text parts of a message joined in order, with nothing between them.
export const messageText = (message: Pick<UIMessage, 'parts'>): string =>
  message.parts.map((p) => (p.type === 'text' ? p.text : '')).join('');

function toolName(part: Part): string | null {
  if (part.type === 'dynamic-tool') return (part as { toolName?: string }).toolName ?? '';
  return part.type.startsWith('tool-') ? part.type.slice('tool-'.length) : null;
}

// The tool calls of a message, in part order.
export function collectToolParts(message: Pick<UIMessage, 'parts'>): ToolCallView[] {
  const views: ToolCallView[] = [];
  for (const part of message.parts) {
    const name = toolName(part);
    if (name === null) continue;
    const p = part as Partial<Record<'toolCallId' | 'state' | 'errorText', string>> & {
      input?: unknown;
      output?: unknown;
    };
    views.push({
      toolName: name,
      toolCallId: p.toolCallId ?? '',
      state: p.state ?? 'output-available',
      input: p.input,
      output: p.output,
      errorText: p.errorText,
    });
  }
  return views;
}

export type ToolCardTone = 'error' | 'success' | 'info' | 'warning';

// The state label and its colour; a call that waits for the user says so.
export function toolStateLabel(state: string, waiting: boolean): { label: string; tone: ToolCardTone } {
  if (state === 'output-error') return { label: '❌ 错误', tone: 'error' };
  if (state === 'output-available') return { label: '✅ 完成', tone: 'success' };
  if (waiting) return { label: '⏳ 等待确认', tone: 'warning' };
  return { label: '⏳ 执行中', tone: 'info' };
}

export const TOOL_OUTPUT_LIMIT = 2000;
export const CUT_MARK = '...(已截断)';

export const asJson = (value: unknown): string => JSON.stringify(value, null, 2) ?? String(value);

// A result as its card shows it: a text unchanged, anything else as indented JSON, cut after 2000 characters.
export function toolOutputText(output: unknown): string {
  const text = typeof output === 'string' ? output : asJson(output);
  return text.length > TOOL_OUTPUT_LIMIT ? `${text.slice(0, TOOL_OUTPUT_LIMIT)}\n${CUT_MARK}` : text;
}

// The last name of a project-relative path; a folder entry ends in "/".
export function lastName(path: string): string {
  const trimmed = path.endsWith('/') ? path.slice(0, -1) : path;
  return trimmed.slice(trimmed.lastIndexOf('/') + 1);
}

export interface AttachmentChip {
  entry: string;
  label: string;
  folder: boolean;
}

export const attachmentChips = (entries: readonly string[]): AttachmentChip[] =>
  entries.map((entry) => {
    const folder = entry.endsWith('/');
    return { entry, folder, label: folder ? `📁 ${lastName(entry)}` : lastName(entry) };
  });

// The active-file chip: what follows the tab key's last "/" (a diff tab shows its file's name too).
export const activeFileLabel = (tabKey: string): string => tabKey.slice(tabKey.lastIndexOf('/') + 1);

export type ChipTone = 'info' | 'success' | 'secondary' | 'warning' | 'default';

export interface ContextChip {
  key: string;
  label: string;
  tone: ChipTone;
}

// The chips of the context row, in their order, each only when it applies.
export function contextChips(state: {
  enabledRules: number;
  enabledSkills: number;
  includeActiveFile: boolean;
  activeTab: string | null;
  useCodeIndex: boolean;
  indexExists: boolean;
  agentEnabled: boolean;
}): ContextChip[] {
  const chips: ContextChip[] = [];
  if (state.enabledRules > 0) chips.push({ key: 'rules', label: `${state.enabledRules} 规则`, tone: 'info' });
  if (state.enabledSkills > 0) chips.push({ key: 'skills', label: `${state.enabledSkills} 技能`, tone: 'success' });
  if (state.includeActiveFile && state.activeTab !== null)
    chips.push({ key: 'file', label: activeFileLabel(state.activeTab), tone: 'default' });
  if (state.useCodeIndex)
    chips.push(
      state.indexExists
        ? { key: 'index', label: '索引就绪', tone: 'secondary' }
        : { key: 'index', label: '索引未建', tone: 'default' },
    );
  if (state.agentEnabled) chips.push({ key: 'agent', label: 'Agent (AI SDK)', tone: 'warning' });
  return chips;
}

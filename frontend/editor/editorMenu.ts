// The editor's right-click menu: the page's own menu in place of the editor library's, one row per entry with
// the editor command it runs.
import type { editor } from 'monaco-editor';
import type { ContextMenuItem } from '../base/ContextMenu';
import { shortcutOf } from '../base/keyCombo';
import type { KeyBinding } from '../base/layoutStore';
import { EDITOR_KEY_COMMANDS, GOTO_DEFINITION_COMMAND, runEditorCommand } from './editorCommands';

interface EditorMenuRow {
  id: string;
  label: string;
  // The editor's own key; a row of the key-binding table (`binding`) shows that row's keys instead, which the
  // page acts on, and runs that row's command.
  shortcut: string;
  binding?: string;
  // The editor command or action it runs, for a row without `binding`.
  command?: string;
  needsSelection?: boolean;
  dividerAfter?: boolean;
}

export const EDITOR_MENU: readonly EditorMenuRow[] = [
  { id: 'undo', label: '撤销', shortcut: 'Ctrl+Z', binding: 'undo' },
  { id: 'redo', label: '重做', shortcut: 'Ctrl+Y', binding: 'redo', dividerAfter: true },
  { id: 'cut', label: '剪切', shortcut: 'Ctrl+X', binding: 'cut', needsSelection: true },
  { id: 'copy', label: '复制', shortcut: 'Ctrl+C', binding: 'copy', needsSelection: true },
  { id: 'paste', label: '粘贴', shortcut: 'Ctrl+V', binding: 'paste' },
  { id: 'selectAll', label: '全选', shortcut: 'Ctrl+A', binding: 'selectAll', dividerAfter: true },
  { id: 'find', label: '查找', shortcut: 'Ctrl+F', binding: 'find' },
  { id: 'replace', label: '替换', shortcut: 'Ctrl+H', binding: 'replace', dividerAfter: true },
  { id: 'gotoDefinition', label: '转到定义', shortcut: 'F12', command: GOTO_DEFINITION_COMMAND },
  { id: 'references', label: '查找引用', shortcut: 'Shift+F12', command: 'editor.action.referenceSearch.trigger' },
  { id: 'rename', label: '重命名符号', shortcut: 'F2', command: 'editor.action.rename', dividerAfter: true },
  { id: 'format', label: '格式化文档', shortcut: 'Ctrl+Shift+I', binding: 'formatDocument' },
  { id: 'commandPalette', label: '命令面板', shortcut: 'F1', binding: 'commandPalette' },
];

const commandOf = (row: EditorMenuRow): string => row.command ?? EDITOR_KEY_COMMANDS[row.binding!].command;

export function editorMenuItems(hasSelection: boolean, bindings: readonly KeyBinding[]): ContextMenuItem[] {
  return EDITOR_MENU.map(({ id, label, shortcut, binding, needsSelection, dividerAfter }) => ({
    id,
    label,
    shortcut: (binding && shortcutOf(bindings, binding)) ?? shortcut,
    ...(needsSelection && !hasSelection ? { disabled: true } : {}),
    ...(dividerAfter ? { dividerAfter } : {}),
  }));
}

export async function runEditorMenuEntry(ed: editor.IStandaloneCodeEditor, id: string): Promise<void> {
  const row = EDITOR_MENU.find((r) => r.id === id);
  if (row) await runEditorCommand(ed, commandOf(row));
}

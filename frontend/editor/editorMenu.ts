// The editor's right-click menu: the page's own menu in place of the editor library's, one row per entry with
// the editor command it runs.
import type { editor } from 'monaco-editor';
import type { ContextMenuItem } from '../base/ContextMenu';

interface EditorMenuRow {
  id: string;
  label: string;
  shortcut: string;
  // The editor command or action it runs; the paste entry reads the clipboard first.
  command: string;
  needsSelection?: boolean;
  dividerAfter?: boolean;
}

// The go-to-definition entry runs the 岚枢 action where one is registered, else the editor's own.
export const GOTO_DEFINITION_ACTION = 'vexorin.gotoDefinition';

export const EDITOR_MENU: readonly EditorMenuRow[] = [
  { id: 'undo', label: '撤销', shortcut: 'Ctrl+Z', command: 'undo' },
  { id: 'redo', label: '重做', shortcut: 'Ctrl+Y', command: 'redo', dividerAfter: true },
  { id: 'cut', label: '剪切', shortcut: 'Ctrl+X', command: 'editor.action.clipboardCutAction', needsSelection: true },
  { id: 'copy', label: '复制', shortcut: 'Ctrl+C', command: 'editor.action.clipboardCopyAction', needsSelection: true },
  { id: 'paste', label: '粘贴', shortcut: 'Ctrl+V', command: 'editor.action.clipboardPasteAction' },
  { id: 'selectAll', label: '全选', shortcut: 'Ctrl+A', command: 'editor.action.selectAll', dividerAfter: true },
  { id: 'find', label: '查找', shortcut: 'Ctrl+F', command: 'actions.find' },
  {
    id: 'replace',
    label: '替换',
    shortcut: 'Ctrl+H',
    command: 'editor.action.startFindReplaceAction',
    dividerAfter: true,
  },
  { id: 'gotoDefinition', label: '转到定义', shortcut: 'F12', command: 'editor.action.revealDefinition' },
  {
    id: 'references',
    label: '查找引用',
    shortcut: 'Shift+F12',
    command: 'editor.action.referenceSearch.trigger',
  },
  { id: 'rename', label: '重命名符号', shortcut: 'F2', command: 'editor.action.rename', dividerAfter: true },
  { id: 'format', label: '格式化文档', shortcut: 'Shift+Alt+F', command: 'editor.action.formatDocument' },
  { id: 'commandPalette', label: '命令面板', shortcut: 'F1', command: 'editor.action.quickCommand' },
];

export function editorMenuItems(hasSelection: boolean): ContextMenuItem[] {
  return EDITOR_MENU.map(({ id, label, shortcut, needsSelection, dividerAfter }) => ({
    id,
    label,
    shortcut,
    ...(needsSelection && !hasSelection ? { disabled: true } : {}),
    ...(dividerAfter ? { dividerAfter } : {}),
  }));
}

function run(ed: editor.IStandaloneCodeEditor, command: string): void {
  const action = ed.getAction(command);
  if (action) void action.run();
  else ed.trigger('contextmenu', command, null);
}

// Focuses the editor, then runs the entry's command.
export async function runEditorMenuEntry(ed: editor.IStandaloneCodeEditor, id: string): Promise<void> {
  const row = EDITOR_MENU.find((r) => r.id === id);
  if (!row) return;
  ed.focus();
  if (id === 'paste') {
    let text: string;
    try {
      text = await navigator.clipboard.readText();
    } catch {
      run(ed, row.command);
      return;
    }
    ed.trigger('contextmenu', 'paste', { text, pasteOnNewLine: false, multicursorText: null, mode: null });
    return;
  }
  if (id === 'gotoDefinition' && ed.getAction(GOTO_DEFINITION_ACTION)) {
    run(ed, GOTO_DEFINITION_ACTION);
    return;
  }
  run(ed, row.command);
}

// The editor commands the page runs from outside the editor: its menu, the title bar and the page's keys.
import type { editor } from 'monaco-editor';

// The go-to-definition entry runs the 岚枢 action where one is registered, else the editor's own.
export const GOTO_DEFINITION_ACTION = 'vexorin.gotoDefinition';
export const GOTO_DEFINITION_COMMAND = 'editor.action.revealDefinition';
const PASTE_COMMAND = 'editor.action.clipboardPasteAction';

// The rows of the key-binding table that act on the editor, with the editor command each runs. An edit of the
// text (`textEdit`) is run only while the editor has the focus; the others also from elsewhere on the page.
export const EDITOR_KEY_COMMANDS: Readonly<Record<string, { command: string; textEdit?: boolean }>> = {
  undo: { command: 'undo' },
  redo: { command: 'redo' },
  find: { command: 'actions.find' },
  findNext: { command: 'editor.action.nextMatchFindAction' },
  findPrev: { command: 'editor.action.previousMatchFindAction' },
  replace: { command: 'editor.action.startFindReplaceAction' },
  goToLine: { command: 'editor.action.gotoLine' },
  commandPalette: { command: 'editor.action.quickCommand' },
  formatDocument: { command: 'editor.action.formatDocument' },
  selectAll: { command: 'editor.action.selectAll', textEdit: true },
  cut: { command: 'editor.action.clipboardCutAction', textEdit: true },
  copy: { command: 'editor.action.clipboardCopyAction', textEdit: true },
  paste: { command: PASTE_COMMAND, textEdit: true },
  deleteLine: { command: 'editor.action.deleteLines', textEdit: true },
  duplicateLine: { command: 'editor.action.copyLinesDownAction', textEdit: true },
  moveLineUp: { command: 'editor.action.moveLinesUpAction', textEdit: true },
  moveLineDown: { command: 'editor.action.moveLinesDownAction', textEdit: true },
  indent: { command: 'editor.action.indentLines', textEdit: true },
  outdent: { command: 'editor.action.outdentLines', textEdit: true },
  toggleComment: { command: 'editor.action.commentLine', textEdit: true },
};

function run(ed: editor.IStandaloneCodeEditor, command: string): void {
  const action = ed.getAction(command);
  if (action) void action.run();
  else ed.trigger('page', command, null);
}

// Focuses the editor, then runs the command. Pasting reads the clipboard itself (the editor's own paste command
// needs the browser's paste event); going to a definition takes the 岚枢 action where one is registered.
export async function runEditorCommand(ed: editor.IStandaloneCodeEditor, command: string): Promise<void> {
  ed.focus();
  if (command === PASTE_COMMAND) {
    let text: string;
    try {
      text = await navigator.clipboard.readText();
    } catch {
      run(ed, command);
      return;
    }
    ed.trigger('page', 'paste', { text, pasteOnNewLine: false, multicursorText: null, mode: null });
    return;
  }
  if (command === GOTO_DEFINITION_COMMAND && ed.getAction(GOTO_DEFINITION_ACTION)) {
    run(ed, GOTO_DEFINITION_ACTION);
    return;
  }
  run(ed, command);
}

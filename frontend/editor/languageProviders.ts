// The editor's language features for 岚枢 files: the seven providers and the two actions (go to definition and
// smart enter), as plain functions over the compiler copies. Completion asks the main-thread copy; everything
// else the compiler worker. The registration (languageRegistration.ts) hands these to the editor library.
//
// Every feature answers its empty answer — never an error — when no 岚枢 file is shown, before the main-thread
// copy has had its first service, or when the query fails or is cancelled by a project switch.
import * as worker from './compilerWorkerClient';
import {
  choiceInsertText,
  choiceSortText,
  completionSuggestions,
  dedupeHoverLines,
  documentSymbols,
  editorRange,
  projectPathOf,
  signatureHelpValue,
  switchReplacement,
  wordBeforeCursor,
  type EditorRange,
  type KindTables,
} from './languageConversions';
import { compilerMain } from './compilerMain';
import { flushSourceEdits } from './sourceEdits';
import type { EditRecord, SmartEnterRecord } from './compilerRecords';

// What the features ask of the compiler copies.
export interface LanguageClient {
  isServiceReady(): boolean;
  didChangeSource(path: string, text: string): void;
  complete: typeof compilerMain.complete;
  hover: typeof worker.hover;
  signatureHelp: typeof worker.signatureHelp;
  rename: typeof worker.rename;
  format: typeof worker.format;
  sourceElements: typeof worker.sourceElements;
  generateEvent: typeof worker.generateEvent;
  findDefinition: typeof worker.findDefinition;
  smartEnter: typeof worker.smartEnter;
}

// Each request first sends the edits still waiting for the next frame, so it is answered on the text shown.
const afterEdits =
  <A extends unknown[], R>(request: (...a: A) => R) =>
  (...a: A): R => {
    flushSourceEdits();
    return request(...a);
  };

export const pageLanguageClient: LanguageClient = {
  isServiceReady: () => compilerMain.isServiceReady(),
  didChangeSource: afterEdits((path: string, text: string) => compilerMain.didChangeSource(path, text)),
  complete: (...a) => compilerMain.complete(...a),
  hover: afterEdits(worker.hover),
  signatureHelp: afterEdits(worker.signatureHelp),
  rename: afterEdits(worker.rename),
  format: afterEdits(worker.format),
  sourceElements: afterEdits(worker.sourceElements),
  generateEvent: afterEdits(worker.generateEvent),
  findDefinition: afterEdits(worker.findDefinition),
  smartEnter: afterEdits(worker.smartEnter),
};

export interface Position {
  lineNumber: number;
  column: number;
}

// What the features use of an editor model.
export interface FeatureModel {
  uri: unknown;
  getValue(): string;
  getLineContent(line: number): string;
  getWordAtPosition(position: Position): { word: string; startColumn: number; endColumn: number } | null;
}

// What the two actions use of the editor.
export interface FeatureEditor {
  getModel(): FeatureModel | null;
  getPosition(): Position | null;
  setPosition(position: Position): void;
  revealLineInCenter(line: number): void;
  focus(): void;
  executeEdits(source: string, edits: { range: EditorRange; text: string }[]): boolean;
  trigger(source: string, handlerId: string, payload: unknown): void;
}

export interface TextEdit {
  range: EditorRange;
  text: string;
}

export const READINESS_POLL_MS = 1000;
export const NOT_READY_REASON = '编译器未就绪';
export const NOTHING_TO_RENAME_REASON = '光标处无可重命名符号';

// The one-shot choice list of smart enter: registered by the editor, answers once, then goes.
export interface ChoiceList {
  range: EditorRange;
  entries: { label: string; insertText: string; sortText: string; preselect: boolean }[];
}

export function createLanguageFeatures(client: LanguageClient, kinds: KindTables) {
  let currentFile: string | null = null;
  let compilerReady = false;
  let polling: ReturnType<typeof setInterval> | null = null;
  let navigate: ((path: string, line: number, column: number) => unknown) | null = null;
  let offerChoices: ((list: ChoiceList, editor: FeatureEditor) => void) | null = null;

  // The guard of every feature: the file it serves, or null when it must answer nothing.
  const servedFile = (): string | null =>
    currentFile !== null && currentFile.endsWith('.vx') && compilerReady ? currentFile : null;

  // Tests the main-thread copy until its service has existed once; from then on it stays ready for the page.
  function startReadinessPolling(): void {
    if (compilerReady || polling !== null) return;
    const test = () => {
      if (!client.isServiceReady()) return false;
      compilerReady = true;
      if (polling !== null) clearInterval(polling);
      polling = null;
      return true;
    };
    if (!test()) polling = setInterval(test, READINESS_POLL_MS);
  }

  const wordRange = (model: FeatureModel, position: Position): EditorRange => {
    const word = model.getWordAtPosition(position);
    const line = position.lineNumber;
    return word
      ? { startLineNumber: line, startColumn: word.startColumn, endLineNumber: line, endColumn: word.endColumn }
      : { startLineNumber: line, startColumn: position.column, endLineNumber: line, endColumn: position.column + 1 };
  };

  const edits = (records: readonly EditRecord[] | null | undefined) =>
    (records ?? []).map((e): TextEdit => ({ range: editorRange(e), text: e.newText }));

  function provideCompletionItems(model: FeatureModel, position: Position, triggerCharacter?: string) {
    const file = servedFile();
    if (!file) return { suggestions: [] };
    try {
      const line = position.lineNumber;
      const column = position.column;
      const lineText = model.getLineContent(line);
      const known = model.getWordAtPosition(position);
      const word = known
        ? { startColumn: known.startColumn, endColumn: known.endColumn }
        : wordBeforeCursor(lineText, column);
      const typed = lineText.slice(word.startColumn - 1, column - 1);
      client.didChangeSource(file, model.getValue());
      const records = client.complete(file, line - 1, column - 1, '', triggerCharacter ?? '');
      // Asked again at every keystroke: the compiler, not the editor, decides what the typed word matches.
      return { suggestions: completionSuggestions(records, line, column, word, typed, kinds), incomplete: true };
    } catch {
      return { suggestions: [] };
    }
  }

  async function provideHover(model: FeatureModel, position: Position) {
    const file = servedFile();
    if (!file) return null;
    try {
      const record = await client.hover(file, position.lineNumber - 1, position.column - 1);
      if (!record || !record.text) return null;
      // The text quotes project sources: it is shown as untrusted markdown without HTML, so neither a link
      // that runs an editor command nor markup from a comment can act.
      return {
        range: wordRange(model, position),
        contents: [{ value: dedupeHoverLines(record.text), isTrusted: false, supportHtml: false }],
      };
    } catch {
      return null;
    }
  }

  async function provideSignatureHelp(model: FeatureModel, position: Position) {
    const file = servedFile();
    if (!file) return null;
    try {
      const lineText = model.getLineContent(position.lineNumber);
      const trigger = position.column > 1 ? lineText.charAt(position.column - 2) : '';
      const record = await client.signatureHelp(file, position.lineNumber - 1, position.column - 1, trigger);
      if (!record || !record.signature) return null;
      return { value: signatureHelpValue(record.signature, record.activeParameter), dispose() {} };
    } catch {
      return null;
    }
  }

  function resolveRenameLocation(model: FeatureModel, position: Position) {
    const at = {
      startLineNumber: position.lineNumber,
      startColumn: position.column,
      endLineNumber: position.lineNumber,
      endColumn: position.column,
    };
    if (!servedFile()) return { range: at, text: '', rejectReason: NOT_READY_REASON };
    const word = model.getWordAtPosition(position);
    if (!word) return { range: at, text: '', rejectReason: NOTHING_TO_RENAME_REASON };
    return { range: wordRange(model, position), text: word.word };
  }

  async function provideRenameEdits(model: FeatureModel, position: Position, newName: string) {
    const file = servedFile();
    if (!file) return { edits: [] };
    try {
      const result = await client.rename(file, position.lineNumber - 1, position.column - 1, newName);
      if (!result) return { edits: [] };
      const out: { resource: unknown; versionId: undefined; textEdit: TextEdit }[] = [];
      for (const [address, records] of Object.entries(result)) {
        const path = projectPathOf(address);
        // Edits of other files are not applied: only the shown model changes.
        if (path !== file && path !== '') continue;
        for (const edit of edits(records)) out.push({ resource: model.uri, versionId: undefined, textEdit: edit });
      }
      return { edits: out };
    } catch {
      return { edits: [] };
    }
  }

  async function provideDocumentFormattingEdits(): Promise<TextEdit[]> {
    const file = servedFile();
    if (!file) return [];
    try {
      return edits(await client.format(file));
    } catch {
      return [];
    }
  }

  async function provideDocumentSymbols() {
    const file = servedFile();
    if (!file) return [];
    try {
      return documentSymbols((await client.sourceElements(file)) ?? [], kinds);
    } catch {
      return [];
    }
  }

  async function provideCodeActions(model: FeatureModel, range: EditorRange) {
    const none = { actions: [], dispose() {} };
    const file = servedFile();
    if (!file) return none;
    try {
      const records = await client.generateEvent(file, range.startLineNumber - 1, range.startColumn - 1);
      if (!records || records.length === 0) return none;
      return {
        actions: records.map((action) => ({
          title: action.title,
          kind: 'quickfix',
          edit: {
            edits: edits(action.edits).map((textEdit) => ({ resource: model.uri, versionId: undefined, textEdit })),
          },
        })),
        dispose() {},
      };
    } catch {
      return none;
    }
  }

  async function gotoDefinition(editor: FeatureEditor): Promise<void> {
    const file = servedFile();
    const position = editor.getPosition();
    if (!file || !position) return;
    try {
      const record = await client.findDefinition(file, position.lineNumber - 1, position.column - 1);
      // No symbol under the cursor (a keyword, a literal, a blank) has no location: nothing to jump to.
      if (!record || !record.location.uri) return;
      const target = projectPathOf(record.location.uri);
      const line = record.location.startLine + 1;
      const column = record.location.startCol + 1;
      if (target === '' || target === file) {
        editor.setPosition({ lineNumber: line, column });
        editor.revealLineInCenter(line);
        editor.focus();
      } else if (navigate) {
        await navigate(target, line, column);
      }
    } catch {
      // silent: the editor stays as it was
    }
  }

  async function smartEnter(editor: FeatureEditor): Promise<void> {
    const file = servedFile();
    const position = editor.getPosition();
    if (!file || !position) return;
    let record: SmartEnterRecord | null;
    try {
      record = await client.smartEnter(file, position.lineNumber - 1, position.column - 1);
    } catch {
      return;
    }
    if (!record || record.kind === 0 || !editor.getModel()) return;
    if (record.kind === 3) {
      editor.executeEdits('smartEnter', [
        { range: editorRange(record.range), text: switchReplacement(record.replaceFormat, record.isTrue) },
      ]);
      return;
    }
    if (record.kind !== 2 || record.enums.length === 0 || !offerChoices) return;
    const range = editorRange(record.range);
    offerChoices(
      {
        range,
        entries: record.enums.map((entry, i) => ({
          label: entry,
          insertText: choiceInsertText(record.replaceFormat, entry),
          sortText: choiceSortText(i),
          preselect: i === 0,
        })),
      },
      editor,
    );
  }

  return {
    setCurrentFile: (file: string | null) => void (currentFile = file),
    currentFile: () => currentFile,
    isCompilerReady: () => compilerReady,
    startReadinessPolling,
    setNavigationCallback: (callback: typeof navigate) => void (navigate = callback),
    setChoiceCallback: (callback: typeof offerChoices) => void (offerChoices = callback),
    provideCompletionItems,
    provideHover,
    provideSignatureHelp,
    resolveRenameLocation,
    provideRenameEdits,
    provideDocumentFormattingEdits,
    provideDocumentSymbols,
    provideCodeActions,
    gotoDefinition,
    smartEnter,
  };
}

export type LanguageFeatures = ReturnType<typeof createLanguageFeatures>;

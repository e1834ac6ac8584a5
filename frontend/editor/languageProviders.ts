// The editor's language features for 岚枢 files: the seven providers and the two actions (go to definition and
// smart enter), as plain functions over the compiler copies. Completion asks the main-thread copy; everything
// else the compiler worker. The registration (languageRegistration.ts) hands these to the editor library.
//
// Positions cross to the compiler with their columns in code points and come back in UTF-16 units, converted with
// the text of their line (base/textColumns), so a character outside the Basic Multilingual Plane before a name
// moves nothing.
//
// Every feature answers its empty answer — never an error — when no 岚枢 file is shown, before the main-thread
// copy has had its first service, or when the query fails or is cancelled by a project switch.
import { codePointColumn } from '../base/textColumns';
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
  textWithEdits,
  wordBeforeCursor,
  type EditorRange,
  type KindTables,
  type LineText,
} from './languageConversions';
import { compilerMain } from './compilerMain';
import { flushSourceEdits, syncSource } from './sourceEdits';
import type { EditRecord, SmartEnterRecord } from './compilerRecords';

// What the features ask of the compiler copies.
export interface LanguageClient {
  isServiceReady(): boolean;
  // Makes the copies hold the model's current text before a query answered from it.
  syncSource(path: string, model: FeatureModel): void;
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
  syncSource: (path, model) => syncSource(path, model, () => model.getValue()),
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
  getLineCount(): number;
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

// Why a rename that reaches other files was refused, with nothing changed.
export const renameRefusedReason = (path: string, reason: 'protected' | 'unreadable' | 'unwritten') =>
  reason === 'protected'
    ? `无法重命名：${path} 属于基本库，不可编辑`
    : reason === 'unreadable'
      ? `无法重命名：无法读取 ${path}`
      : `重命名未完成：无法写入 ${path}`;

// Makes the edits of files other than the shown one (the editor store's editFiles).
export type OtherFileEditor = (
  edits: ReadonlyMap<string, (text: string) => string>,
) => Promise<{ path: string; reason: 'protected' | 'unreadable' | 'unwritten' } | null>;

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
  let editOtherFiles: OtherFileEditor | null = null;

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

  const linesOf =
    (model: FeatureModel): LineText =>
    (line) =>
      line >= 1 && line <= model.getLineCount() ? model.getLineContent(line) : '';

  // The cursor as the compiler counts it: 0-based, the column in code points.
  const compilerCursor = (model: FeatureModel, position: Position) => ({
    line: position.lineNumber - 1,
    column: codePointColumn(linesOf(model)(position.lineNumber), position.column - 1),
  });

  const edits = (records: readonly EditRecord[] | null | undefined, lineText: LineText) =>
    (records ?? []).map((e): TextEdit => ({ range: editorRange(e, lineText), text: e.newText }));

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
      client.syncSource(file, model);
      const at = compilerCursor(model, position);
      const records = client.complete(file, at.line, at.column, '', triggerCharacter ?? '');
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
      const at = compilerCursor(model, position);
      const record = await client.hover(file, at.line, at.column);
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
      const at = compilerCursor(model, position);
      const record = await client.signatureHelp(file, at.line, at.column, trigger);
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
      const at = compilerCursor(model, position);
      const result = await client.rename(file, at.line, at.column, newName);
      if (!result) return { edits: [] };
      const out: { resource: unknown; versionId: undefined; textEdit: TextEdit }[] = [];
      const others = new Map<string, (text: string) => string>();
      for (const [address, records] of Object.entries(result)) {
        const path = projectPathOf(address);
        if (path !== file && path !== '') {
          if (records.length > 0) others.set(path, (text) => textWithEdits(text, records));
          continue;
        }
        for (const edit of edits(records, linesOf(model)))
          out.push({ resource: model.uri, versionId: undefined, textEdit: edit });
      }
      // Every file changes or none: a rename half made would leave the other files calling a name that is gone.
      if (others.size > 0) {
        const refused = editOtherFiles
          ? await editOtherFiles(others)
          : { path: [...others.keys()][0], reason: 'unwritten' as const };
        if (refused) return { edits: [], rejectReason: renameRefusedReason(refused.path, refused.reason) };
      }
      return { edits: out };
    } catch {
      return { edits: [] };
    }
  }

  async function provideDocumentFormattingEdits(model: FeatureModel): Promise<TextEdit[]> {
    const file = servedFile();
    if (!file) return [];
    try {
      return edits(await client.format(file), linesOf(model));
    } catch {
      return [];
    }
  }

  async function provideDocumentSymbols(model: FeatureModel) {
    const file = servedFile();
    if (!file) return [];
    try {
      return documentSymbols((await client.sourceElements(file)) ?? [], kinds, linesOf(model));
    } catch {
      return [];
    }
  }

  async function provideCodeActions(model: FeatureModel, range: EditorRange) {
    const none = { actions: [], dispose() {} };
    const file = servedFile();
    if (!file) return none;
    try {
      const at = compilerCursor(model, { lineNumber: range.startLineNumber, column: range.startColumn });
      const records = await client.generateEvent(file, at.line, at.column);
      if (!records || records.length === 0) return none;
      return {
        actions: records.map((action) => ({
          title: action.title,
          kind: 'quickfix',
          edit: {
            edits: edits(action.edits, linesOf(model)).map((textEdit) => ({
              resource: model.uri,
              versionId: undefined,
              textEdit,
            })),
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
    const model = editor.getModel();
    if (!file || !position || !model) return;
    try {
      const at = compilerCursor(model, position);
      const record = await client.findDefinition(file, at.line, at.column);
      // No symbol under the cursor (a keyword, a literal, a blank) has no location: nothing to jump to.
      if (!record || !record.location.uri) return;
      const target = projectPathOf(record.location.uri);
      const line = record.location.startLine + 1;
      if (target === '' || target === file) {
        const column = editorRange(record.location, linesOf(model)).startColumn;
        editor.setPosition({ lineNumber: line, column });
        editor.revealLineInCenter(line);
        editor.focus();
      } else if (navigate) {
        // Another file's text is at hand once it is shown: the column goes as the compiler counts it.
        await navigate(target, line, record.location.startCol + 1);
      }
    } catch {
      // silent: the editor stays as it was
    }
  }

  async function smartEnter(editor: FeatureEditor): Promise<void> {
    const file = servedFile();
    const position = editor.getPosition();
    const model = editor.getModel();
    if (!file || !position || !model) return;
    let record: SmartEnterRecord | null;
    try {
      const at = compilerCursor(model, position);
      record = await client.smartEnter(file, at.line, at.column);
    } catch {
      return;
    }
    const shown = editor.getModel();
    if (!record || record.kind === 0 || !shown) return;
    if (record.kind === 3) {
      editor.executeEdits('smartEnter', [
        {
          range: editorRange(record.range, linesOf(shown)),
          text: switchReplacement(record.replaceFormat, record.isTrue),
        },
      ]);
      return;
    }
    if (record.kind !== 2 || record.enums.length === 0 || !offerChoices) return;
    const range = editorRange(record.range, linesOf(shown));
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
    setOtherFileEditor: (editor: OtherFileEditor | null) => void (editOtherFiles = editor),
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

// The plain records the compiler copies hand to the page, and the one set of converters that makes them from the
// module's result objects. Module objects never leave a compiler copy: only these records cross to the page.
//
// Ownership: every converter takes the handle it is given and deletes it together with every handle it reads
// from it, so a caller that converts a request's result has released all of it. Enumerated values are read as
// their numbers. Lines and columns stay 0-based as the module counts them.
//
// This module only imports types, so the compiler module's node tests load it as it is (libvoxc/bind) and the
// bind tests type-check it against libvoxc.d.ts.
import type * as Voxc from '../../libvoxc/bind/libvoxc';

export interface RangeRecord {
  startLine: number;
  startCol: number;
  endLine: number;
  endCol: number;
}

export type DiagnosticLevel = 'debug' | 'info' | 'warning' | 'error';

export interface DiagnosticRecord extends RangeRecord {
  // The project-relative path of the diagnostic's source ("src/main.vx", "基本库/数值.vx"); "" when it has none.
  uri: string;
  message: string;
  level: DiagnosticLevel;
  // The message's catalogue key ("attr.var.initializer.type.not-match").
  key: string;
}

export interface CompletionRecord {
  kind: number;
  label: string;
  detail: string;
  insertText: string;
  sortKey: string;
}

export interface HoverRecord {
  kind: 'markdown' | 'plaintext';
  text: string;
}

export interface EditRecord extends RangeRecord {
  newText: string;
}

export interface ElementRecord {
  kind: number;
  name: string;
  detail: string;
  range: RangeRecord;
  identifierRange: RangeRecord;
}

export interface ElementNode {
  element: ElementRecord;
  children: ElementNode[];
}

export interface SignatureRecord {
  signature: string;
  // The text of the parameter being typed, not its index.
  activeParameter: string;
}

export interface LocationRecord extends RangeRecord {
  // The local path of the target's address ("/src/a.vx"); "" when it cannot be read.
  uri: string;
}

export interface DefinitionRecord {
  identifierRange: RangeRecord;
  location: LocationRecord;
}

export interface ReferencesRecord {
  identifierRange: RangeRecord;
  locations: LocationRecord[];
}

export interface SmartEnterRecord {
  // 1 file, 2 enumeration choice, 3 switch.
  kind: number;
  range: RangeRecord;
  replaceFormat: string;
  enums: string[];
  isTrue: boolean;
}

export interface CodeActionRecord {
  title: string;
  edits: EditRecord[];
}

export interface RenameSymbolRecord {
  name: string;
  range: RangeRecord;
  kind: number;
}

export interface HighlightRecord extends RangeRecord {
  kind: number;
  tags: number[];
}

// Each affected file's local path → its edits.
export type RenameRecord = Record<string, EditRecord[]>;

// One scanned source file as the page passes it on.
export interface SourceInput {
  relativePath: string;
  content: string;
}

// The address text of a project-relative path: "file:///" + the path with "/" separators.
export function toFileUri(path: string): string {
  return 'file:///' + path.replace(/\\/g, '/');
}

// An address's local path without a leading "file:///" and without leading "/".
export function relativePathOf(uri: Voxc.Uri): string {
  return uri
    .getLocalPath()
    .replace(/^file:\/\/\//, '')
    .replace(/^\/+/, '');
}

// The module's levels by number; its fatal level (4) is an error too, never a note.
const LEVEL_NAMES: readonly DiagnosticLevel[] = ['debug', 'info', 'warning', 'error', 'error'];

export function levelName(value: number): DiagnosticLevel {
  return LEVEL_NAMES[value] ?? 'info';
}

// Texts of findings that stop a program from working, whatever level the module gave them.
const ERROR_TEXTS = [
  '此处需要',
  '未定义',
  '找不到',
  '无法解析',
  '语法错误',
  '类型不匹配',
  '不能转换',
  '缺少',
  '重复定义',
];

export function raisedLevel(level: DiagnosticLevel, message: string): DiagnosticLevel {
  if (level === 'error' || level === 'warning') return level;
  return ERROR_TEXTS.some((text) => message.includes(text)) ? 'error' : level;
}

function release(...handles: Voxc.EmbindObject[]): void {
  for (const handle of handles) handle.delete();
}

export function rangeRecord(range: Voxc.Range): RangeRecord {
  const start = range.start;
  const end = range.end;
  const record = { startLine: start.line, startCol: start.column, endLine: end.line, endCol: end.column };
  release(end, start, range);
  return record;
}

// The elements of a list, each converted and released, then the list itself released.
function listRecords<T, R>(list: Voxc.List<T>, convert: (item: T) => R): R[] {
  const out: R[] = [];
  for (let i = 0; i < list.size(); ++i) out.push(convert(list.get(i)));
  list.delete();
  return out;
}

// With `raise`, levels below warning become errors when the message names a breaking fault (the worker's lint).
export function diagnosticRecords(result: Voxc.LintResult, raise: boolean): DiagnosticRecord[] {
  const records = listRecords(result.diagnostics, (d) => {
    const uri = d.uri;
    const level = levelName(d.level.value);
    const message = d.message;
    const record: DiagnosticRecord = {
      uri: relativePathOf(uri),
      ...rangeRecord(d.range),
      message,
      level: raise ? raisedLevel(level, message) : level,
      key: d.key,
    };
    release(uri, d);
    return record;
  });
  result.delete();
  return records;
}

export function completionRecords(result: Voxc.CompletionResult): CompletionRecord[] {
  const records = listRecords(result.items, (item) => {
    const record = {
      kind: item.kind.value,
      label: item.label,
      detail: item.detail,
      insertText: item.insertText,
      sortKey: item.sortKey,
    };
    item.delete();
    return record;
  });
  result.delete();
  return records;
}

// Null when the module found nothing to say.
export function hoverRecord(M: Voxc.LibvoxcModule, result: Voxc.MarkupContent): HoverRecord | null {
  const record: HoverRecord = {
    kind: result.kind.value === M.MarkupKind.MARKDOWN.value ? 'markdown' : 'plaintext',
    text: result.text,
  };
  result.delete();
  return record.text ? record : null;
}

export function editRecords(list: Voxc.TextEditList): EditRecord[] {
  return listRecords(list, (edit) => {
    const record = { ...rangeRecord(edit.range), newText: edit.newText };
    edit.delete();
    return record;
  });
}

export function formattingRecords(result: Voxc.FormattingResult): EditRecord[] {
  const records = editRecords(result.edits);
  result.delete();
  return records;
}

function elementRecord(info: Voxc.ElementInfo): ElementRecord {
  const record = {
    kind: info.kind.value,
    name: info.name,
    detail: info.detail,
    range: rangeRecord(info.range),
    identifierRange: rangeRecord(info.identifierRange),
  };
  info.delete();
  return record;
}

function elementNodes(list: Voxc.SourceElementList): ElementNode[] {
  return listRecords(list, (node) => {
    const record = { element: elementRecord(node.element), children: elementNodes(node.children) };
    node.delete();
    return record;
  });
}

export function sourceElementRecords(result: Voxc.SourceElementsResult): ElementNode[] {
  const records = elementNodes(result.elements);
  result.delete();
  return records;
}

// Null when the cursor is in no argument list.
export function signatureRecord(result: Voxc.SignatureHelpResult): SignatureRecord | null {
  const record = { signature: result.signature, activeParameter: result.activeParameter };
  result.delete();
  return record.signature ? record : null;
}

function locationRecord(location: Voxc.Location): LocationRecord {
  const address = location.uri;
  let uri = '';
  try {
    uri = address.getLocalPath();
  } catch {
    // An address without a readable path leaves the text empty.
  }
  const record = { uri, ...rangeRecord(location.range) };
  release(address, location);
  return record;
}

// Null when no symbol is under the cursor (the module's location has no address then).
export function definitionRecord(result: Voxc.DefinitionResult): DefinitionRecord | null {
  const record = { identifierRange: rangeRecord(result.identifierRange), location: locationRecord(result.location) };
  result.delete();
  return record.location.uri ? record : null;
}

export function referencesRecord(result: Voxc.ReferenceResult): ReferencesRecord {
  const record = {
    identifierRange: rangeRecord(result.identifierRange),
    locations: listRecords(result.locations, locationRecord),
  };
  result.delete();
  return record;
}

// Null for a result of kind UNDEFINED (nothing to offer at the cursor).
export function smartEnterRecord(M: Voxc.LibvoxcModule, result: Voxc.SmartEnterResult): SmartEnterRecord | null {
  const kind = result.kind.value;
  const range = rangeRecord(result.range);
  const enums = listRecords(result.enums, (text) => text);
  const record = { kind, range, replaceFormat: result.replaceFormat, enums, isTrue: result.isTrue };
  result.delete();
  return kind === M.SmartEnterKind.UNDEFINED.value ? null : record;
}

export function codeActionRecords(result: Voxc.CodeActionResult): CodeActionRecord[] {
  const records = listRecords(result.actions, (action) => {
    const record = { title: action.title, edits: editRecords(action.edits) };
    action.delete();
    return record;
  });
  result.delete();
  return records;
}

// Null when nothing at the cursor can be renamed.
export function renameSymbolRecord(result: Voxc.RenameSymbolInfo): RenameSymbolRecord | null {
  const record = { name: result.name, range: rangeRecord(result.range), kind: result.kind.value };
  result.delete();
  return record.name ? record : null;
}

export function renameRecord(result: Voxc.RenameResult): RenameRecord {
  const projectEdit = result.projectEdit;
  const fileEdits = projectEdit.fileEdits;
  const record: RenameRecord = {};
  for (const key of listRecords(fileEdits.keys(), (uri) => uri)) {
    record[key.getLocalPath()] = editRecords(fileEdits.get(key));
    key.delete();
  }
  release(fileEdits, projectEdit, result);
  return record;
}

export function highlightRecords(result: Voxc.HighlightResult): HighlightRecord[] {
  const records = listRecords(result.highlights, (item) => {
    const tags = listRecords(item.tags, (tag) => tag.value);
    const record = { ...rangeRecord(item.range), kind: item.kind.value, tags };
    item.delete();
    return record;
  });
  result.delete();
  return records;
}

// The `elements` member of the result's JSON (address text → element records), or null when it has none.
export function workspaceElementsRecord(result: Voxc.WorkspaceElementsResult): unknown {
  const json = result.toJson();
  result.delete();
  return (JSON.parse(json) as { elements?: unknown }).elements ?? null;
}

// Cursor parameters for `uri` at a 0-based position. The module offers no constructor for its base class, so
// they are made as CompletionParams, a class derived from it. The caller deletes what it gets.
export function cursorParams(M: Voxc.LibvoxcModule, uri: Voxc.Uri, line: number, column: number) {
  return withPosition(new M.CompletionParams(), M, uri, line, column);
}

export function signatureHelpParams(M: Voxc.LibvoxcModule, uri: Voxc.Uri, line: number, column: number) {
  return withPosition(new M.SignatureHelpParams(), M, uri, line, column);
}

function withPosition<P extends Voxc.CursorParams>(
  params: P,
  M: Voxc.LibvoxcModule,
  uri: Voxc.Uri,
  line: number,
  column: number,
): P {
  params.uri = uri;
  const position = new M.Position();
  position.line = line;
  position.column = column;
  params.position = position;
  position.delete();
  return params;
}

// Stretches as the module's didChangeSourceEdits takes them: five numbers a stretch (its range, then the length
// of its new text in UTF-16 units) and the new texts one after another.
export function packedEdits(edits: readonly EditRecord[]): { ranges: number[]; texts: string } {
  const ranges: number[] = [];
  let texts = '';
  for (const { startLine, startCol, endLine, endCol, newText } of edits) {
    ranges.push(startLine, startCol, endLine, endCol, newText.length);
    texts += newText;
  }
  return { ranges, texts };
}

// The conversions between the compiler's plain records and the code editor's structures, kept free of the
// editor library so they can be checked on their own: the compiler counts lines and columns from 0, the editor
// from 1, and the compiler's columns count code points where the editor's count UTF-16 units (base/textColumns);
// kinds are given as the editor's kind names, which the registration turns into the library's numbers.
import { utf16Column } from '../base/textColumns';
import type { CompletionRecord, EditRecord, ElementNode, RangeRecord } from './compilerRecords';

export interface EditorRange {
  startLineNumber: number;
  startColumn: number;
  endLineNumber: number;
  endColumn: number;
}

// The text of a 1-based line of the file a range lies in ('' for a line it does not hold).
export type LineText = (lineNumber: number) => string;

export const editorRange = (r: RangeRecord, lineText: LineText): EditorRange => ({
  startLineNumber: r.startLine + 1,
  startColumn: utf16Column(lineText(r.startLine + 1), r.startCol) + 1,
  endLineNumber: r.endLine + 1,
  endColumn: utf16Column(lineText(r.endLine + 1), r.endCol) + 1,
});

export type CompletionKindName =
  | 'Keyword'
  | 'Snippet'
  | 'Class'
  | 'Variable'
  | 'Method'
  | 'Property'
  | 'Event'
  | 'Reference'
  | 'Value'
  | 'File'
  | 'Text'
  | 'EnumMember';

const COMPLETION_KINDS: readonly CompletionKindName[] = [
  'Keyword', // 0
  'Snippet', // 1
  'Class', // 2
  'Variable', // 3
  'Method', // 4
  'Property', // 5
  'Property', // 6
  'Event', // 7
  'Reference', // 8
  'Value', // 9
  'File', // 10
];

export const completionKindName = (kind: number): CompletionKindName => COMPLETION_KINDS[kind] ?? 'Text';

export type SymbolKindName = 'Class' | 'Variable' | 'Method' | 'Property' | 'Event' | 'TypeParameter';

const SYMBOL_KINDS: Readonly<Record<number, SymbolKindName>> = {
  1: 'Class',
  2: 'Variable',
  3: 'Method',
  4: 'Property',
  5: 'Property',
  6: 'Event',
  7: 'Event',
  8: 'Variable',
  9: 'TypeParameter',
};

export const symbolKindName = (kind: number): SymbolKindName => SYMBOL_KINDS[kind] ?? 'Variable';

// The editor library's kind enumerations (name → number), or any table of the same names in tests.
export interface KindTables {
  completion: Readonly<Record<CompletionKindName, number>>;
  symbol: Readonly<Record<SymbolKindName, number>>;
}

// A word's columns on its line (1-based, the end exclusive), as the editor reports one.
export interface WordColumns {
  startColumn: number;
  endColumn: number;
}

// The run of Han characters, letters, digits and "_" that ends at the cursor: the word being typed when the
// editor knows none there.
const TRAILING_WORD = /[\u4e00-\u9fa5a-zA-Z0-9_]+$/;

export function wordBeforeCursor(lineText: string, column: number): WordColumns {
  const before = lineText.slice(0, column - 1);
  const run = TRAILING_WORD.exec(before)?.[0].length ?? 0;
  return { startColumn: column - run, endColumn: column };
}

// The compiler has matched the typed word already, by pinyin too ("bl" finds 变量), which the editor's own
// filter would undo: an item whose label does not start with the typed text carries that text before its label.
export function completionSuggestions(
  records: readonly CompletionRecord[],
  line: number,
  column: number,
  word: WordColumns,
  typed: string,
  kinds: KindTables,
) {
  const insert = { startLineNumber: line, startColumn: word.startColumn, endLineNumber: line, endColumn: column };
  const replace = { ...insert, endColumn: word.endColumn };
  return records.map((r) => ({
    label: r.label,
    kind: kinds.completion[completionKindName(r.kind)],
    detail: r.detail,
    documentation: r.detail,
    insertText: r.insertText || r.label,
    sortText: r.sortKey || r.label,
    filterText: r.label.startsWith(typed) ? r.label : typed + r.label,
    range: { insert, replace },
  }));
}

// The text with the compiler's edits made (lines split at "\n", columns in code points); the edits do not overlap.
export function textWithEdits(text: string, records: readonly EditRecord[]): string {
  const starts = [0];
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) starts.push(at + 1);
  const offset = (line: number, column: number) => {
    if (line >= starts.length) return text.length;
    const end = line + 1 < starts.length ? starts[line + 1] - 1 : text.length;
    return Math.min(starts[line] + utf16Column(text.slice(starts[line], end), column), end);
  };
  const placed = records
    .map((r) => ({ from: offset(r.startLine, r.startCol), to: offset(r.endLine, r.endCol), text: r.newText }))
    .sort((a, b) => b.from - a.from);
  let out = text;
  for (const e of placed) out = out.slice(0, e.from) + e.text + out.slice(e.to);
  return out;
}

// Repeated lines go (compared trimmed); blank lines all stay.
export function dedupeHoverLines(text: string): string {
  const lines = text.split('\n');
  if (lines.length <= 1) return text;
  const seen = new Set<string>();
  return lines
    .filter((line) => {
      const key = line.trim();
      if (key === '') return true;
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    })
    .join('\n');
}

// One signature; its parameter is the label range of the active parameter's first occurrence, when it occurs.
export function signatureHelpValue(signature: string, activeParameter: string) {
  const at = activeParameter ? signature.indexOf(activeParameter) : -1;
  const parameters = at >= 0 ? [{ label: [at, at + activeParameter.length] as [number, number] }] : [];
  return { signatures: [{ label: signature, parameters }], activeSignature: 0, activeParameter: 0 };
}

// A compiler address as a project-relative path: without "file:///", without leading "/", with "/" separators.
export function projectPathOf(address: string): string {
  let path = address.startsWith('file:///') ? address.slice('file:///'.length) : address;
  path = path.replace(/^\/+/, '');
  return path.replace(/\\/g, '/');
}

export interface EditorSymbol {
  name: string;
  detail: string;
  kind: number;
  tags: never[];
  range: EditorRange;
  selectionRange: EditorRange;
  children?: EditorSymbol[];
}

export function documentSymbols(nodes: readonly ElementNode[], kinds: KindTables, lineText: LineText): EditorSymbol[] {
  return nodes.map((node) => {
    const symbol: EditorSymbol = {
      name: node.element.name,
      detail: node.element.detail,
      kind: kinds.symbol[symbolKindName(node.element.kind)],
      tags: [],
      range: editorRange(node.element.range, lineText),
      selectionRange: editorRange(node.element.identifierRange, lineText),
    };
    if (node.children.length > 0) symbol.children = documentSymbols(node.children, kinds, lineText);
    return symbol;
  });
}

// The language's truth literals, which the smart-enter switch writes.
export const truthLiteral = (value: boolean) => (value ? '真' : '假');

// The switch's replacement: the format with its first "%s" standing for the negated value.
export const switchReplacement = (replaceFormat: string, isTrue: boolean) =>
  replaceFormat.replace('%s', () => truthLiteral(!isTrue));

// The smart-enter choice's insert text for one entry.
export const choiceInsertText = (replaceFormat: string, entry: string) => replaceFormat.replace('%s', () => entry);

export const choiceSortText = (index: number) => String(index).padStart(5, '0');

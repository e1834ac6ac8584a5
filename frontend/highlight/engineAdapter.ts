// The one module that speaks the highlighting engine's bound interface: loading it, compiling a syntax
// description, loading and dropping documents, and reading an analysis into plain page tokens. Everything else
// of the page's highlighting sees only what this module answers, so a change of the engine's interface (a faster
// way to read spans, an analysis budget) touches this file alone.
//
// Ownership: every engine object made or read here is deleted before the call returns, except the engine, the
// compiled syntax rules and the document analyzers, which their owner (the highlight service) deletes.
import type { lumatrace } from '../../Highlight/liblumatrace';

export type LumatraceModule = lumatrace.Module;
export type Engine = lumatrace.HighlightEngine;
export type Analyzer = lumatrace.DocumentAnalyzer;
export type SyntaxRule = lumatrace.SyntaxRule;

// One styled span of a line in the page's form. Columns are the engine's: code points from the line's start,
// the end exclusive.
export interface Token {
  start: number;
  end: number;
  color: string;
  isBold: boolean;
  isItalic: boolean;
}

// One token list per line of the document.
export type TokenLines = Token[][];

export const MODULE_FOLDER = '/Highlight/';
export const LOADER_PATH = MODULE_FOLDER + 'liblumatrace.js';

// The colour text of a 32-bit 0xAARRGGBB value (alpha ignored): "rgb(r,g,b)".
export function colorToRgb(color: number): string {
  return `rgb(${(color >>> 16) & 0xff},${(color >>> 8) & 0xff},${color & 0xff})`;
}

// The module object whose classes are used: the factory's answer, or its `lumatrace` member when it groups them.
export async function instantiateEngineModule(
  loaded: unknown,
  factoryArgs: Record<string, unknown> = {},
): Promise<LumatraceModule> {
  const namespace = loaded as { default?: unknown };
  const factory = (namespace.default ?? namespace) as (arg: object) => Promise<unknown>;
  const raw = (await factory({ locateFile: (name: string) => MODULE_FOLDER + name, ...factoryArgs })) as
    (LumatraceModule & { lumatrace?: LumatraceModule }) | null;
  const M = raw?.lumatrace ?? raw;
  if (!M || typeof M.HighlightEngine !== 'function') throw new Error('liblumatrace: no HighlightEngine');
  return M;
}

// An engine that hands out inline styles (the colours of the description) and no indexes.
export function createEngine(M: LumatraceModule): Engine {
  const config = new M.HighlightConfig();
  try {
    config.inlineStyle = true;
    config.showIndex = false;
    return new M.HighlightEngine(config);
  } finally {
    config.delete();
  }
}

export function compileSyntax(engine: Engine, json: string): SyntaxRule {
  return engine.compileSyntaxFromJson(json);
}

// The analyzer of a new document; null when the engine has no syntax for its extension.
export function loadDocument(M: LumatraceModule, engine: Engine, uri: string, text: string): Analyzer | null {
  const document = new M.Document(uri, text);
  try {
    return engine.loadDocument(document);
  } finally {
    document.delete();
  }
}

export function removeDocument(engine: Engine, uri: string): void {
  engine.removeDocument(uri);
}

// What an analysis changed, in the engine's lines: the `count` lines from `first` on are new (their tokens in
// `lines`); the document now has `lineCount` lines, and every other line kept its tokens (those below the range
// moved by the lines the edit added or removed). A whole analysis names every line.
export interface AnalysisChange {
  first: number;
  count: number;
  lineCount: number;
  lines: TokenLines;
}

// Words per span in the engine's packed form: line, start, end, style id, foreground, background, look flags.
const SPAN_WORDS = 7;
const BOLD = 1;
const ITALIC = 2;

// The token lists of `count` lines from `first` on, read in one copy (the packed spans) instead of a record per
// span member.
function readLines(result: lumatrace.DocumentHighlight, first: number, count: number): TokenLines {
  const lines: TokenLines = Array.from({ length: count }, () => []);
  if (count === 0) return lines;
  const words = result.spans(first, count);
  for (let w = 0; w < words.length; w += SPAN_WORDS) {
    const look = words[w + 6];
    lines[words[w] - first].push({
      start: words[w + 1],
      end: words[w + 2],
      color: colorToRgb(words[w + 4]),
      isBold: (look & BOLD) !== 0,
      isItalic: (look & ITALIC) !== 0,
    });
  }
  return lines;
}

// Reads the changed lines of a result and deletes the result's handle.
function takeChange(result: lumatrace.DocumentHighlight): AnalysisChange {
  try {
    const lineCount = result.lineCount();
    const first = Math.min(result.firstChangedLine, lineCount);
    const count = Math.min(result.changedLineCount, lineCount - first);
    return { first, count, lineCount, lines: readLines(result, first, count) };
  } finally {
    result.delete();
  }
}

// Analyses the whole document: every line is named changed.
export function analyzeWhole(analyzer: Analyzer): AnalysisChange {
  return takeChange(analyzer.analyze());
}

// Replaces the text between two character indexes (code points, line breaks counted, "\r\n" as two) by
// `text` and re-analyses as far as the change reaches.
export function analyzeEdit(analyzer: Analyzer, start: number, end: number, text: string): AnalysisChange {
  return takeChange(analyzer.analyzeIncremental(start, end, text));
}

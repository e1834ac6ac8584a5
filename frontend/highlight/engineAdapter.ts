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

// Analyses the whole document and reads every span into plain tokens, deleting each record as soon as its
// values are taken (every read of a record member is a copy the engine made for it).
export function analyzeTokens(analyzer: Analyzer): TokenLines {
  const highlight = analyzer.analyze();
  const lines = highlight.lines;
  highlight.delete();
  try {
    const count = lines.size();
    const out: TokenLines = new Array(count);
    for (let i = 0; i < count; i++) {
      const line = lines.get(i);
      const spans = line.spans;
      line.delete();
      const n = spans.size();
      const tokens: Token[] = new Array(n);
      for (let j = 0; j < n; j++) {
        const span = spans.get(j);
        const range = span.range;
        const style = span.inlineStyle;
        span.delete();
        const start = range.start;
        const end = range.end;
        range.delete();
        tokens[j] = {
          start: start.column,
          end: end.column,
          color: colorToRgb(style.foreground),
          isBold: !!style.isBold,
          isItalic: !!style.isItalic,
        };
        start.delete();
        end.delete();
        style.delete();
      }
      spans.delete();
      out[i] = tokens;
    }
    return out;
  } finally {
    lines.delete();
  }
}

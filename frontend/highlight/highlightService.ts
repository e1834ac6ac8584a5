// The page's one highlighting service: it loads the engine once, compiles the 岚枢 syntax description and keeps
// one engine document per open file. Highlighters ask it for a file's tokens; the project reset drops every
// document it holds.
//
// One load attempt per page: whoever asks while the engine loads waits for the same attempt, and a failed load
// is not tried again (files then stay uncoloured and editing works as ever).
import { importScriptModule } from '../base/scriptModule';
import {
  LOADER_PATH,
  MODULE_FOLDER,
  analyzeEdit,
  analyzeWhole,
  compileSyntax,
  createEngine,
  instantiateEngineModule,
  loadDocument,
  removeDocument,
  type AnalysisChange,
  type Analyzer,
  type Engine,
  type LumatraceModule,
  type SyntaxRule,
  type TokenLines,
} from './engineAdapter';
import { hasAstral, hasSplittable, reportedTextEdit, textEditBetween, type ReportedEdit } from './textEdit';

export const SYNTAX_DESCRIPTIONS = [MODULE_FOLDER + 'HighlightSettings/vexorin-inlineStyle.json'];

// Where the service finds the engine's loader and the description files.
export interface HighlightEnv {
  importLoader(): Promise<unknown>;
  factoryArgs?: Record<string, unknown>;
  fetchText(path: string): Promise<string>;
}

export const pageHighlightEnv: HighlightEnv = {
  importLoader: () => importScriptModule(LOADER_PATH),
  async fetchText(path) {
    const response = await fetch(path);
    if (!response.ok) throw new Error(`${path}: ${response.status}`);
    return response.text();
  },
};

export const fileUri = (path: string) => 'file:///' + path;

// How a file's token lists change: `removed` lists from `first` on give way to `lines` (a whole analysis
// removes every list: Infinity).
export interface TokenPatch {
  first: number;
  removed: number;
  lines: TokenLines;
}

export function createHighlightService(env: HighlightEnv = pageHighlightEnv) {
  let M: LumatraceModule | null = null;
  let engine: Engine | null = null;
  let ready = false;
  let attempt: Promise<void> | null = null;
  const syntaxes = new Map<string, SyntaxRule>();
  const extensions = new Map<string, string>();
  const analyzers = new Map<string, Analyzer | null>();
  const contents = new Map<string, string>();
  // Per document: its line count as the engine last answered it, whether its text may hold a character
  // outside the Basic Multilingual Plane (then offsets need counting in code points), and whether it may hold one
  // an edit could cut in two (a surrogate or a "\r"; then reported edits are checked against the texts).
  const lineCounts = new Map<string, number>();
  const astral = new Map<string, boolean>();
  const splittable = new Map<string, boolean>();

  async function loadSyntaxDescriptions(): Promise<void> {
    for (const address of SYNTAX_DESCRIPTIONS) {
      try {
        const text = await env.fetchText(address);
        const description = JSON.parse(text) as { name?: unknown; fileExtensions?: unknown };
        const name = String(description.name);
        const rule = compileSyntax(engine!, text);
        syntaxes.get(name)?.delete();
        syntaxes.set(name, rule);
        if (Array.isArray(description.fileExtensions))
          for (const ext of description.fileExtensions) extensions.set(String(ext), name);
      } catch (e) {
        console.error('[HighlightEngine] 加载语法配置失败: ' + address, e);
      }
    }
  }

  async function load(): Promise<void> {
    try {
      M = await instantiateEngineModule(await env.importLoader(), env.factoryArgs);
      engine = createEngine(M);
      await loadSyntaxDescriptions();
      ready = true;
      console.log('[HighlightEngine] 初始化完成，已加载语法:', [...syntaxes.keys()]);
    } catch (e) {
      console.error('[HighlightEngine] 初始化失败:', e);
      engine?.delete();
      engine = null;
      ready = false;
    }
  }

  function loadHighlightEngine(): Promise<void> {
    if (ready) return Promise.resolve();
    attempt ??= load();
    return attempt;
  }

  const isHighlightEngineReady = () => ready && engine !== null;

  // The syntax for the extension from the path's last "." to its end; null without one.
  function syntaxForPath(path: string): string | null {
    const dot = path.lastIndexOf('.');
    if (dot < 0) return null;
    return extensions.get(path.slice(dot)) ?? null;
  }

  function dropAnalyzer(uri: string): void {
    const analyzer = analyzers.get(uri);
    analyzers.delete(uri);
    lineCounts.delete(uri);
    astral.delete(uri);
    splittable.delete(uri);
    try {
      removeDocument(engine!, uri);
    } finally {
      analyzer?.delete();
    }
  }

  // The analyzer for a document's current text: the stored one while the text is unchanged, else a new document.
  function getOrUpdateAnalyzer(uri: string, content: string): Analyzer | null {
    if (!isHighlightEngineReady()) return null;
    if (contents.get(uri) === content && analyzers.has(uri)) return analyzers.get(uri)!;
    contents.set(uri, content);
    try {
      if (analyzers.has(uri)) dropAnalyzer(uri);
      const analyzer = loadDocument(M!, engine!, uri, content);
      analyzers.set(uri, analyzer);
      return analyzer;
    } catch (e) {
      console.error('[HighlightEngine] getOrUpdateAnalyzer 失败:', e);
      contents.delete(uri);
      return null;
    }
  }

  function removeHighlightDocument(uri: string): void {
    if (!analyzers.has(uri)) return;
    contents.delete(uri);
    dropAnalyzer(uri);
  }

  function clearHighlightDocuments(): void {
    for (const uri of [...analyzers.keys()]) {
      try {
        dropAnalyzer(uri);
      } catch {
        // the others still go
      }
    }
    analyzers.clear();
    contents.clear();
    lineCounts.clear();
    astral.clear();
    splittable.clear();
  }

  // A whole analysis of the file's text, its lines remembered for the edits that follow.
  function analyzeWholeText(path: string, content: string): AnalysisChange | null {
    if (!isHighlightEngineReady() || syntaxForPath(path) === null) return null;
    const uri = fileUri(path);
    const analyzer = getOrUpdateAnalyzer(uri, content);
    if (!analyzer) return null;
    try {
      const change = analyzeWhole(analyzer);
      lineCounts.set(uri, change.lineCount);
      astral.set(uri, hasAstral(content));
      splittable.set(uri, hasSplittable(content));
      return change;
    } catch (e) {
      console.error('[syncHighlightFullText] 高亮分析失败:', e);
      return null;
    }
  }

  // The token lists of a file's text; null when no engine or no syntax serves it, or the analysis failed.
  function highlightFullText(path: string, content: string): TokenLines | null {
    return analyzeWholeText(path, content)?.lines ?? null;
  }

  // Brings the file's document to its new text with one incremental analysis of the replaced stretch and
  // answers how its token lists change. A document without an analysis yet, or an incremental analysis that
  // fails, gets a whole one (a fresh document). Null as for highlightFullText.
  // `reported` is the edit as the editor told it, when it told one; the texts are compared when it does not fit.
  function highlightChange(path: string, content: string, reported?: ReportedEdit): TokenPatch | null {
    const uri = fileUri(path);
    const before = contents.get(uri);
    const analyzer = analyzers.get(uri);
    const oldCount = lineCounts.get(uri);
    // The engine names no place in a document without lines, so the first text of an empty one is analysed
    // whole; and an edit that empties a document leaves one empty line where a fresh empty document has none.
    if (!isHighlightEngineReady() || !analyzer || before === undefined || !oldCount || content === '') return whole();
    const units = astral.get(uri) ?? true;
    const edit =
      (reported && reportedTextEdit(before, content, reported, units, splittable.get(uri) ?? true)) ??
      textEditBetween(before, content, units);
    if (!edit) return { first: 0, removed: 0, lines: [] };
    try {
      const change = analyzeEdit(analyzer, edit.start, edit.end, edit.text);
      contents.set(uri, content);
      lineCounts.set(uri, change.lineCount);
      if (!astral.get(uri) && hasAstral(edit.text)) astral.set(uri, true);
      if (!splittable.get(uri) && hasSplittable(edit.text)) splittable.set(uri, true);
      const keptBelow = change.lineCount - change.first - change.count;
      return { first: change.first, removed: oldCount - change.first - keptBelow, lines: change.lines };
    } catch (e) {
      console.error('[highlightChange] 增量分析失败，改为全量分析:', e);
      removeHighlightDocument(uri);
      return whole();
    }

    function whole(): TokenPatch | null {
      const change = analyzeWholeText(path, content);
      return change && { first: 0, removed: Infinity, lines: change.lines };
    }
  }

  return {
    loadHighlightEngine,
    isHighlightEngineReady,
    syntaxForPath,
    getOrUpdateAnalyzer,
    removeHighlightDocument,
    clearHighlightDocuments,
    highlightFullText,
    highlightChange,
    documentCount: () => analyzers.size,
  };
}

export type HighlightService = ReturnType<typeof createHighlightService>;

// The page's one service.
export const highlightService = createHighlightService();

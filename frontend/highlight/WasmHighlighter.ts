// The highlighter of one code editor showing a 岚枢 file: a whole analysis when the file opens and when the theme
// changes, and after every change an incremental one of the edited stretch, whose changed lines replace theirs in
// a per-line cache. Spans are painted as inline decorations whose classes carry the colours, and only lines
// whose tokens are new are painted again (the editor moves the others' decorations with their text). Painting
// waits for the next animation frame, so a burst of edits paints once; a version counter drops a result meant
// for a text, file or highlighter that is no longer current.
//
// Only the lines on screen and a margin around them carry decorations: the editor looks through all of a
// model's decorations on every frame it draws, so tens of thousands of them (a long file painted whole) would
// slow every key. Lines that scroll into the margin are painted as the scroll happens, before the editor draws
// them; lines far from the screen lose theirs.
import { modelText } from '../base/modelText';
import type { Token } from './engineAdapter';
import type { ReportedEdit } from './textEdit';
import { toEditorColumns } from './columns';
import { drawnColor, flushHighlightStyles, highlightClassFor, resetHighlightClasses } from './highlightClasses';
import { fileUri, highlightService, type HighlightService, type TokenPatch } from './highlightService';

// What the highlighter uses of the code editor and its text model (columns from 1, end columns exclusive).
export interface HighlightedModel {
  getValue(): string;
  getVersionId(): number;
  getLineCount(): number;
  getLineContent(line: number): string;
  onDidChangeContent(listener: (e?: ContentChange) => void): { dispose(): void };
}

// What the editor tells of a change: each replaced stretch by its UTF-16 offset and length in the text before.
export interface ContentChange {
  changes: readonly { rangeOffset: number; rangeLength: number; text: string }[];
}

// The one edit a change made, in the text before it; none for several at once (the texts are compared then).
function reportedEdit(e: ContentChange | undefined): ReportedEdit | undefined {
  if (e?.changes.length !== 1) return undefined;
  const [{ rangeOffset, rangeLength, text }] = e.changes;
  return { start: rangeOffset, end: rangeOffset + rangeLength, text };
}

export interface LineDecoration {
  range: { startLineNumber: number; startColumn: number; endLineNumber: number; endColumn: number };
  options: { inlineClassName: string; stickiness: number };
}

// The editor's "never grows when typing at its edges": text typed at a span's end (Enter after a comment, then
// a new line) is not taken into the span and its colour; the engine's next patch colours it.
const NEVER_GROWS = 1;

export interface HighlightedEditor {
  getModel(): HighlightedModel | null;
  deltaDecorations(oldIds: string[], decorations: LineDecoration[]): string[];
  // The lines on screen (from 1) and the events after which they may be others. An editor without them has every
  // line painted.
  getVisibleRanges?(): readonly { startLineNumber: number; endLineNumber: number }[];
  onDidScrollChange?(listener: (e: { scrollTopChanged: boolean }) => void): { dispose(): void };
  onDidLayoutChange?(listener: () => void): { dispose(): void };
}

// Lines painted beyond each end of the screen, and the distance beyond which painted lines lose their
// decorations again (so scrolling back and forth a little repaints nothing). Few: the editor looks through the
// decorations of every line its overview (the minimap) shows at each frame.
export const PAINT_MARGIN_LINES = 20;
export const KEEP_MARGIN_LINES = 60;

// The frame scheduler (the page's animation frames; tests hand in their own).
export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

const animationFrames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

const FILE_PREFIX = 'file:///';

// A timing hook for the highlighting benchmark (bench/editor-highlight): when the page has one, it hears each
// analysis's duration and each painting.
interface HighlightProbe {
  onAnalysis?(ms: number, lines: number): void;
  onPaint?(lines: number): void;
}
const probe = () => (globalThis as { __vexorinHighlightProbe?: HighlightProbe }).__vexorinHighlightProbe;

// The decorations of one line's tokens (line from 1): a token is cut at the line's end and one starting at or
// past it is left out.
function decorationsOfLine(model: HighlightedModel, line: number, tokens: readonly Token[], isDark: boolean) {
  const decorations: LineDecoration[] = [];
  if (tokens.length === 0) return decorations;
  const text = model.getLineContent(line);
  const lineEnd = text.length + 1;
  for (const token of toEditorColumns(text, tokens)) {
    const startColumn = token.start + 1;
    const endColumn = Math.min(token.end + 1, lineEnd);
    if (startColumn >= endColumn) continue;
    decorations.push({
      range: { startLineNumber: line, startColumn, endLineNumber: line, endColumn },
      options: {
        inlineClassName: highlightClassFor(drawnColor(token.color, isDark), token.isBold, token.isItalic),
        stickiness: NEVER_GROWS,
      },
    });
  }
  return decorations;
}

// One engine line in the cache: its tokens and the ids of the decorations painted for them (none while it
// waits for painting).
interface CachedLine {
  tokens: Token[];
  ids: string[];
  painted: boolean;
}

export class WasmHighlighter {
  uri: string;
  private destroyed = false;
  private version = 0;
  private cachedLines: CachedLine[] | null = null;
  // Decorations of lines that left the cache, removed at the next painting.
  private staleIds: string[] = [];
  private changeDisposable: { dispose(): void } | null = null;
  private readonly viewDisposables: { dispose(): void }[] = [];
  private rafHandle: number | null = null;
  // Settles when the latest start has subscribed (or given up); tests and callers that switch files wait for it.
  started: Promise<void>;

  constructor(
    private readonly editor: HighlightedEditor,
    fileName: string,
    private isDark: boolean,
    private readonly service: HighlightService = highlightService,
    private readonly frames: FrameScheduler = animationFrames,
  ) {
    this.uri = fileUri(fileName);
    const onView = () => {
      if (this.cachedLines && !this.destroyed) this.paintChangedLines(this.cachedLines);
    };
    // A sideways scroll (as typing at the end of a long line makes) leaves the same lines on screen.
    const scrolled = editor.onDidScrollChange?.((e) => e.scrollTopChanged && onView());
    const laidOut = editor.onDidLayoutChange?.(onView);
    for (const follow of [scrolled, laidOut]) if (follow) this.viewDisposables.push(follow);
    this.started = this.initSync();
  }

  // The 0-based lines [from, to) that are to carry decorations, widened by `margin` beyond the screen; every
  // line for an editor that does not tell its screen.
  private linesAround(count: number, margin: number): { from: number; to: number } {
    const ranges = this.editor.getVisibleRanges?.();
    if (!ranges) return { from: 0, to: count };
    // An editor not laid out yet shows no line: the first screenful and its margin then.
    const first = ranges.length > 0 ? Math.min(...ranges.map((r) => r.startLineNumber)) - 1 : 0;
    const last = ranges.length > 0 ? Math.max(...ranges.map((r) => r.endLineNumber)) : 0;
    return { from: Math.max(0, first - margin), to: Math.min(count, last + margin) };
  }

  private get path(): string {
    return this.uri.slice(FILE_PREFIX.length);
  }

  private async initSync(): Promise<void> {
    // A start superseded by a switch or a destruction while the engine loads does nothing further.
    const startedAt = this.version;
    try {
      await this.service.loadHighlightEngine();
      if (this.destroyed || this.version !== startedAt) return;
      const model = this.editor.getModel();
      if (!model) return;
      const noted = this.version;
      const tokens = this.service.highlightFullText(this.path, modelText(model));
      if (tokens && !this.destroyed && this.version === noted)
        this.patchLines({ first: 0, removed: Infinity, lines: tokens });
      this.changeDisposable = model.onDidChangeContent((e) => this.handleContentChange(e));
    } catch (e) {
      console.error('[wasmHighlight] 初始化失败:', e);
    }
  }

  private handleContentChange(e?: ContentChange): void {
    const model = this.editor.getModel();
    if (this.destroyed || !model) return;
    // The analysis runs now, so its patch always belongs to this text: dropping one would leave the cache
    // behind the engine's document.
    this.version++;
    try {
      const started = performance.now();
      const patch = this.service.highlightChange(this.path, modelText(model), reportedEdit(e));
      probe()?.onAnalysis?.(performance.now() - started, patch?.lines.length ?? 0);
      if (patch) this.patchLines(patch);
    } catch (e) {
      console.error('[wasmHighlight] 增量分析失败:', e);
    }
  }

  // Puts the patch's token lists in place of the lines it replaces (those below move with it) and schedules
  // their painting.
  private patchLines(patch: TokenPatch): void {
    if (patch.lines.length === 0 && patch.removed === 0) return;
    this.cachedLines ??= [];
    const fresh = patch.lines.map((tokens): CachedLine => ({ tokens, ids: [], painted: false }));
    for (const gone of this.cachedLines.splice(patch.first, patch.removed, ...fresh)) this.staleIds.push(...gone.ids);
    this.scheduleApplyDecorations();
  }

  // A whole analysis of the editor's text, every line painted again.
  private doFullResync(): void {
    const model = this.editor.getModel();
    if (this.destroyed || !model) return;
    const noted = ++this.version;
    try {
      const tokens = this.service.highlightFullText(this.path, modelText(model));
      if (tokens && !this.destroyed && this.version === noted)
        this.patchLines({ first: 0, removed: Infinity, lines: tokens });
    } catch (e) {
      console.error('[wasmHighlight] 全量分析失败:', e);
    }
  }

  private scheduleApplyDecorations(): void {
    if (this.rafHandle !== null) return;
    this.rafHandle = this.frames.request(() => {
      this.rafHandle = null;
      if (this.cachedLines && !this.destroyed) this.paintChangedLines(this.cachedLines);
    });
  }

  // Replaces the decorations of the lines near the screen waiting for painting and removes those of lines gone
  // or far from the screen, in one call.
  private paintChangedLines(lines: CachedLine[]): void {
    const model = this.editor.getModel();
    if (!model) return;
    const old = this.staleIds;
    const painted: { line: CachedLine; count: number }[] = [];
    const decorations: LineDecoration[] = [];
    const shown = Math.min(lines.length, model.getLineCount());
    const paint = this.linesAround(shown, PAINT_MARGIN_LINES);
    const keep = this.linesAround(shown, KEEP_MARGIN_LINES);
    for (let i = 0; i < shown; i++) {
      const line = lines[i];
      if (i < paint.from || i >= paint.to) {
        if ((i < keep.from || i >= keep.to) && line.ids.length > 0) {
          old.push(...line.ids);
          line.ids = [];
          line.painted = false;
        }
        continue;
      }
      if (line.painted) continue;
      old.push(...line.ids);
      const own = decorationsOfLine(model, i + 1, line.tokens, this.isDark);
      painted.push({ line, count: own.length });
      decorations.push(...own);
    }
    if (painted.length === 0 && old.length === 0) return;
    flushHighlightStyles();
    const ids = this.editor.deltaDecorations(old, decorations);
    this.staleIds = [];
    let next = 0;
    for (const { line, count } of painted) {
      line.ids = ids.slice(next, next + count);
      line.painted = true;
      next += count;
    }
    probe()?.onPaint?.(painted.length);
  }

  updateTheme(isDark: boolean): void {
    this.isDark = isDark;
    if (!this.cachedLines) return;
    resetHighlightClasses();
    this.doFullResync();
  }

  private stopFollowing(): void {
    this.changeDisposable?.dispose();
    this.changeDisposable = null;
    if (this.rafHandle !== null) this.frames.cancel(this.rafHandle);
    this.rafHandle = null;
    const ids = this.staleIds;
    for (const line of this.cachedLines ?? []) ids.push(...line.ids);
    this.staleIds = [];
    this.cachedLines = null;
    this.editor.deltaDecorations(ids, []);
  }

  async switchFile(fileName: string, isDark: boolean): Promise<void> {
    this.stopFollowing();
    this.service.removeHighlightDocument(this.uri);
    this.isDark = isDark;
    this.uri = fileUri(fileName);
    this.version++;
    this.started = this.initSync();
    await this.started;
  }

  destroy(): void {
    this.destroyed = true;
    this.version++;
    for (const d of this.viewDisposables.splice(0)) d.dispose();
    this.stopFollowing();
    this.service.removeHighlightDocument(this.uri);
  }
}

// The highlighter of one code editor showing a 岚枢 file: it analyses the editor's whole text after every change
// and paints the spans as inline decorations whose classes carry the colours. Painting waits for the next
// animation frame, so a burst of edits paints once, with the newest tokens; a version counter drops a result
// meant for a text, file or highlighter that is no longer current.
import type { TokenLines } from './engineAdapter';
import { toEditorColumns } from './columns';
import { drawnColor, flushHighlightStyles, highlightClassFor, resetHighlightClasses } from './highlightClasses';
import { fileUri, highlightService, type HighlightService } from './highlightService';

// What the highlighter uses of the code editor and its text model (columns from 1, end columns exclusive).
export interface HighlightedModel {
  getValue(): string;
  getLineCount(): number;
  getLineContent(line: number): string;
  onDidChangeContent(listener: () => void): { dispose(): void };
}

export interface LineDecoration {
  range: { startLineNumber: number; startColumn: number; endLineNumber: number; endColumn: number };
  options: { inlineClassName: string };
}

export interface HighlightedEditor {
  getModel(): HighlightedModel | null;
  deltaDecorations(oldIds: string[], decorations: LineDecoration[]): string[];
}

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

// The decorations of the token lists on the model's lines: lists past the last line are ignored, a token is
// cut at its line's end and one starting at or past it is left out.
export function lineDecorations(model: HighlightedModel, tokens: TokenLines, isDark: boolean): LineDecoration[] {
  const decorations: LineDecoration[] = [];
  const lines = Math.min(tokens.length, model.getLineCount());
  for (let i = 0; i < lines; i++) {
    if (tokens[i].length === 0) continue;
    const text = model.getLineContent(i + 1);
    const lineEnd = text.length + 1;
    for (const token of toEditorColumns(text, tokens[i])) {
      const startColumn = token.start + 1;
      const endColumn = Math.min(token.end + 1, lineEnd);
      if (startColumn >= endColumn) continue;
      decorations.push({
        range: { startLineNumber: i + 1, startColumn, endLineNumber: i + 1, endColumn },
        options: { inlineClassName: highlightClassFor(drawnColor(token.color, isDark), token.isBold, token.isItalic) },
      });
    }
  }
  return decorations;
}

export class WasmHighlighter {
  uri: string;
  private destroyed = false;
  private version = 0;
  private cachedTokens: TokenLines | null = null;
  private decorationIds: string[] = [];
  private changeDisposable: { dispose(): void } | null = null;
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
    this.started = this.initSync();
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
      const tokens = this.service.highlightFullText(this.path, model.getValue());
      if (tokens && !this.destroyed && this.version === noted) {
        this.cachedTokens = tokens;
        this.scheduleApplyDecorations();
      }
      this.changeDisposable = model.onDidChangeContent(() => this.handleContentChange());
    } catch (e) {
      console.error('[wasmHighlight] 初始化失败:', e);
    }
  }

  private handleContentChange(): void {
    this.doFullResync();
  }

  private doFullResync(): void {
    const model = this.editor.getModel();
    if (this.destroyed || !model) return;
    const noted = ++this.version;
    try {
      const started = performance.now();
      const tokens = this.service.highlightFullText(this.path, model.getValue());
      probe()?.onAnalysis?.(performance.now() - started, tokens?.length ?? 0);
      if (tokens && !this.destroyed && this.version === noted) {
        this.cachedTokens = tokens;
        this.scheduleApplyDecorations();
      }
    } catch (e) {
      console.error('[wasmHighlight] 全量分析失败:', e);
    }
  }

  private scheduleApplyDecorations(): void {
    if (this.rafHandle !== null) return;
    this.rafHandle = this.frames.request(() => {
      this.rafHandle = null;
      if (this.cachedTokens && !this.destroyed) this.applyDecorationsOptimized(this.cachedTokens);
    });
  }

  private applyDecorationsOptimized(tokens: TokenLines): void {
    const model = this.editor.getModel();
    if (!model) return;
    const decorations = lineDecorations(model, tokens, this.isDark);
    flushHighlightStyles();
    this.decorationIds = this.editor.deltaDecorations(this.decorationIds, decorations);
    probe()?.onPaint?.(tokens.length);
  }

  updateTheme(isDark: boolean): void {
    this.isDark = isDark;
    if (!this.cachedTokens) return;
    resetHighlightClasses();
    this.scheduleApplyDecorations();
  }

  private stopFollowing(): void {
    this.changeDisposable?.dispose();
    this.changeDisposable = null;
    if (this.rafHandle !== null) this.frames.cancel(this.rafHandle);
    this.rafHandle = null;
    this.decorationIds = this.editor.deltaDecorations(this.decorationIds, []);
  }

  async switchFile(fileName: string, isDark: boolean): Promise<void> {
    this.stopFollowing();
    this.cachedTokens = null;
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
    this.stopFollowing();
    this.cachedTokens = null;
    this.service.removeHighlightDocument(this.uri);
  }
}

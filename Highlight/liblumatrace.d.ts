// Declarations of the highlighting engine module (liblumatrace.js + liblumatrace.wasm).
// Every count, column and index is in Unicode code points. Records are copied values: reading a record
// property or a list element gives an independent copy. Shared objects are handles. Both kinds are released
// with delete(). Engine errors are thrown as opaque values.

declare namespace lumatrace {
  interface Deletable {
    delete(): void;
  }

  class HighlightConfig implements Deletable {
    constructor();
    showIndex: boolean;
    inlineStyle: boolean;
    delete(): void;
  }

  class TextPosition implements Deletable {
    constructor();
    line: number;
    column: number;
    index: number;
    delete(): void;
  }

  class TextRange implements Deletable {
    constructor();
    start: TextPosition;
    end: TextPosition;
    delete(): void;
  }

  class InlineStyle implements Deletable {
    constructor();
    /** 0xAARRGGBB bits as a signed 32-bit number; 0 = none. */
    foreground: number;
    background: number;
    isBold: boolean;
    isItalic: boolean;
    isStrikethrough: boolean;
    delete(): void;
  }

  class TokenSpan implements Deletable {
    constructor();
    range: TextRange;
    styleId: number;
    inlineStyle: InlineStyle;
    delete(): void;
  }

  interface RecordList<T> extends Deletable {
    get(index: number): T;
    set(index: number, item: T): void;
    add(item: T): void;
    remove(item: T): void;
    isEmpty(): boolean;
    size(): number;
  }

  class TokenSpanList implements RecordList<TokenSpan> {
    constructor();
    get(index: number): TokenSpan;
    set(index: number, item: TokenSpan): void;
    add(item: TokenSpan): void;
    remove(item: TokenSpan): void;
    isEmpty(): boolean;
    size(): number;
    delete(): void;
  }

  class LineHighlight implements Deletable {
    constructor();
    spans: TokenSpanList;
    toJson(): string;
    delete(): void;
  }

  class LineHighlightList implements RecordList<LineHighlight> {
    constructor();
    get(index: number): LineHighlight;
    set(index: number, item: LineHighlight): void;
    add(item: LineHighlight): void;
    remove(item: LineHighlight): void;
    isEmpty(): boolean;
    size(): number;
    delete(): void;
  }

  class TextLineInfo implements Deletable {
    constructor();
    line: number;
    startState: number;
    startCharOffset: number;
    delete(): void;
  }

  class LineAnalyzeResult implements Deletable {
    constructor();
    highlight: LineHighlight;
    endState: number;
    charCount: number;
    delete(): void;
  }

  interface DocumentHighlight extends Deletable {
    /** A copy of every line's spans; spans() reads them faster. */
    lines: LineHighlightList;
    /** The lines [firstChangedLine, firstChangedLine + changedLineCount) are the ones the last analysis may
     * have changed; every other line kept its spans (below the range they may have moved by the lines the
     * edit added or removed). A whole analysis names every line. */
    readonly firstChangedLine: number;
    readonly changedLineCount: number;
    lineCount(): number;
    /** The spans of lines [firstLine, firstLine + lineCount), those that exist, in one array of seven
     * numbers per span: line, start column, end column, style id, foreground, background and the look
     * flags (1 bold, 2 italic, 4 strikethrough). A firstLine past the last line is an engine error. */
    spans(firstLine: number, lineCount: number): Int32Array;
    toJson(): string;
  }

  interface SyntaxRule extends Deletable {
    getName(): string;
  }

  interface TextAnalyzer extends Deletable {
    analyzeText(text: string): DocumentHighlight;
    analyzeLine(text: string, info: TextLineInfo): LineAnalyzeResult;
  }

  class Document implements Deletable {
    constructor(uri: string, content: string);
    getUri(): string;
    delete(): void;
  }

  interface DocumentAnalyzer extends Deletable {
    analyze(): DocumentHighlight;
    analyzeIncremental(range: TextRange, newText: string): DocumentHighlight;
    analyzeIncremental(startOffset: number, endOffset: number, newText: string): DocumentHighlight;
    getDocument(): Document;
  }

  class HighlightEngine implements Deletable {
    constructor(config: HighlightConfig);
    registerStyleName(name: string, id: number): void;
    getStyleName(id: number): string;
    compileSyntaxFromJson(json: string): SyntaxRule;
    compileSyntaxFromFile(path: string): SyntaxRule;
    getSyntaxRuleByName(name: string): SyntaxRule | null;
    getSyntaxRuleByExtension(extension: string): SyntaxRule | null;
    createAnalyzerByName(name: string): TextAnalyzer | null;
    createAnalyzerByExtension(extension: string): TextAnalyzer | null;
    loadDocument(document: Document): DocumentAnalyzer | null;
    removeDocument(uri: string): void;
    delete(): void;
  }

  interface Module {
    HighlightConfig: typeof HighlightConfig;
    TextPosition: typeof TextPosition;
    TextRange: typeof TextRange;
    InlineStyle: typeof InlineStyle;
    TokenSpan: typeof TokenSpan;
    TokenSpanList: typeof TokenSpanList;
    LineHighlight: typeof LineHighlight;
    LineHighlightList: typeof LineHighlightList;
    TextLineInfo: typeof TextLineInfo;
    LineAnalyzeResult: typeof LineAnalyzeResult;
    Document: typeof Document;
    HighlightEngine: typeof HighlightEngine;
  }
}

interface LumatraceModuleOptions {
  /** Maps a file name of the module (liblumatrace.wasm) to the address it is fetched from. */
  locateFile?: (name: string, prefix: string) => string;
  wasmBinary?: ArrayBuffer | Uint8Array;
}

declare function createLumatrace(options?: LumatraceModuleOptions): Promise<lumatrace.Module>;
export default createLumatrace;
export type { lumatrace };

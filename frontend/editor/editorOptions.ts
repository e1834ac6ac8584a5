// What the code editor is made with: its options from the user's editor and font settings, its theme from the
// page's theme, and the language id of a file. Pure, so it is tested without the editor library.
import type { editor } from 'monaco-editor';
import type { EditorSettings, FontSettings } from '../base/layoutStore';
import { TOKEN_PALETTE } from '../highlight/highlightStore';

export const EDITOR_THEME = 'vexorin-theme';
export const READ_ONLY_MESSAGE = '此文件属于基本库，无法编辑';

export interface EditorColors {
  background: string;
  foreground: string;
  lineNumber: string;
  lineNumberActive: string;
  cursorColor: string;
  selectionBg: string;
  lineHighlight: string;
  gutterBg: string;
  gutterBorder: string;
}

type Mode = 'highContrast' | 'dark' | 'light';
type Fixed = Exclude<keyof EditorColors, 'background' | 'gutterBg'>;

const FIXED_COLORS: Record<Mode, Record<Fixed, string>> = {
  highContrast: {
    foreground: '#ffffff',
    lineNumber: '#858585',
    lineNumberActive: '#ffffff',
    cursorColor: '#ffffff',
    selectionBg: 'rgba(38, 79, 120, 0.8)',
    lineHighlight: 'rgba(255, 255, 255, 0.06)',
    gutterBorder: '#6fc3df',
  },
  dark: {
    foreground: '#d4d4d4',
    lineNumber: '#858585',
    lineNumberActive: '#cccccc',
    cursorColor: '#aeafad',
    selectionBg: 'rgba(38, 79, 120, 0.6)',
    lineHighlight: 'rgba(255, 255, 255, 0.04)',
    gutterBorder: '#3c3c3c',
  },
  light: {
    foreground: '#1e1e1e',
    lineNumber: '#999999',
    lineNumberActive: '#1e1e1e',
    cursorColor: '#000000',
    selectionBg: 'rgba(173, 214, 255, 0.7)',
    lineHighlight: 'rgba(0, 0, 0, 0.04)',
    gutterBorder: '#e0e0e0',
  },
};

// The editor's colours for a theme mode over the page theme's two backgrounds. Every mode but "light" is dark;
// a custom theme takes the dark or light set by its mode text.
export function editorColors(themeMode: string, page: { default: string; paper: string }): EditorColors {
  const mode: Mode = themeMode === 'highContrast' ? 'highContrast' : themeMode === 'light' ? 'light' : 'dark';
  return {
    background: page.default,
    gutterBg: mode === 'highContrast' ? page.default : page.paper,
    ...FIXED_COLORS[mode],
  };
}

const two = (n: number) => Math.max(0, Math.min(255, n)).toString(16).padStart(2, '0');
const NUMBER = String.raw`\s*(\d+(?:\.\d+)?|\.\d+)\s*`;
const RGB = new RegExp(`^rgb\\(${NUMBER},${NUMBER},${NUMBER}\\)$`, 'i');
const RGBA = new RegExp(`^rgba\\(${NUMBER},${NUMBER},${NUMBER},${NUMBER}\\)$`, 'i');

// The editor library reads only "#" colours: rgb(…) and rgba(…) with decimal components (alpha between 0 and 1)
// become "#rrggbb" or "#rrggbbaa"; any other text is passed on unchanged.
export function toHexColor(color: string): string {
  if (color.startsWith('#')) return color;
  const rgb = RGB.exec(color);
  if (rgb)
    return (
      '#' +
      rgb
        .slice(1, 4)
        .map((c) => two(Math.round(Number(c))))
        .join('')
    );
  const rgba = RGBA.exec(color);
  if (rgba) {
    const alpha = Number(rgba[4]);
    if (alpha >= 0 && alpha <= 1) {
      return (
        '#' +
        rgba
          .slice(1, 4)
          .map((c) => two(Math.round(Number(c))))
          .join('') +
        two(Math.round(alpha * 255))
      );
    }
  }
  return color;
}

export function themeData(colors: EditorColors, isDark: boolean): editor.IStandaloneThemeData {
  const c = (value: string) => toHexColor(value);
  return {
    base: isDark ? 'vs-dark' : 'vs',
    inherit: true,
    rules: Object.entries(TOKEN_PALETTE).map(([token, look]) => ({
      token,
      foreground: (isDark ? look.dark : look.light).slice(1),
      ...(token === 'keyword' ? { fontStyle: 'bold' } : token === 'comment' ? { fontStyle: 'italic' } : {}),
    })),
    colors: {
      'editor.background': c(colors.background),
      'editor.foreground': c(colors.foreground),
      'editorLineNumber.foreground': c(colors.lineNumber),
      'editorLineNumber.activeForeground': c(colors.lineNumberActive),
      'editorCursor.foreground': c(colors.cursorColor),
      'editor.selectionBackground': c(colors.selectionBg),
      'editor.lineHighlightBackground': c(colors.lineHighlight),
      'editorGutter.background': c(colors.gutterBg),
      'editorWidget.background': c(colors.gutterBg),
      'editorWidget.border': c(colors.gutterBorder),
    },
  };
}

export function fontOptions(f: FontSettings): editor.IEditorOptions {
  return {
    fontSize: f.fontSize,
    fontFamily: `'${f.fontFamily}', 'Noto Sans SC', 'Noto Sans Mono', 'Consolas', monospace`,
    fontWeight: String(f.fontWeight),
    fontLigatures: f.ligatures,
    letterSpacing: f.letterSpacing,
    lineHeight: f.lineHeight * f.fontSize,
  };
}

const onOff = (v: boolean) => (v ? 'on' : 'off');
const always = (v: boolean) => (v ? 'always' : 'never');

// The options that follow the editor settings. Tab size and spaces are also options of each text model (see
// `modelOptions`), since a model keeps its own.
export function settingOptions(s: EditorSettings): editor.IEditorOptions & editor.IGlobalEditorOptions {
  return {
    tabSize: s.tabSize,
    insertSpaces: s.indentType !== 'tabs',
    lineNumbers: onOff(s.showLineNumbers),
    wordWrap: onOff(s.wordWrap),
    cursorStyle: s.cursorStyle === 'block' ? 'block' : s.cursorStyle === 'underline' ? 'underline' : 'line',
    cursorBlinking: s.cursorBlink ? 'blink' : 'solid',
    minimap: { enabled: s.minimap, scale: s.minimapScale },
    smoothScrolling: s.smoothScrolling === 'smooth',
    scrollBeyondLastLine: s.scrollBeyondLastLine,
    renderWhitespace: s.renderWhitespace ? 'all' : 'none',
    autoClosingBrackets: always(s.autoCloseBrackets),
    autoClosingQuotes: always(s.autoCloseQuotes),
    renderLineHighlight: s.highlightActiveLine ? 'all' : 'none',
    matchBrackets: always(s.matchBrackets),
    bracketPairColorization: { enabled: s.bracketPairHighlight },
  };
}

export function modelOptions(s: EditorSettings): editor.ITextModelUpdateOptions {
  return { tabSize: s.tabSize, insertSpaces: s.indentType !== 'tabs' };
}

export function readOnlyOptions(readOnly: boolean): editor.IEditorOptions {
  return { readOnly, readOnlyMessage: { value: READ_ONLY_MESSAGE } };
}

export function creationOptions(
  fonts: FontSettings,
  settings: EditorSettings,
  readOnly: boolean,
): editor.IStandaloneEditorConstructionOptions {
  return {
    theme: EDITOR_THEME,
    ...fontOptions(fonts),
    ...settingOptions(settings),
    automaticLayout: true,
    scrollbar: { useShadows: false, verticalScrollbarSize: 10, horizontalScrollbarSize: 10 },
    contextmenu: false,
    ...readOnlyOptions(readOnly),
    padding: { top: 4 },
    overviewRulerLanes: 0,
    hideCursorInOverviewRuler: true,
    overviewRulerBorder: false,
    fixedOverflowWidgets: false,
    hover: { above: false },
    definitionLinkOpensInPeek: false,
    // The lines kept at the top while scrolling are found from the indentation: by default the editor asks for the
    // file's symbols after every change, which the worker answers by compiling the file each time.
    stickyScroll: { defaultModel: 'indentationModel' },
    gotoLocation: {
      multipleDefinitions: 'goto',
      multipleTypeDefinitions: 'goto',
      multipleDeclarations: 'goto',
      multipleImplementations: 'goto',
      multipleReferences: 'goto',
    },
  };
}

const LANGUAGE_IDS: Record<string, string> = {
  ts: 'typescript',
  tsx: 'typescript',
  js: 'javascript',
  jsx: 'javascript',
  mjs: 'javascript',
  cjs: 'javascript',
  html: 'html',
  htm: 'html',
  css: 'css',
  scss: 'css',
  less: 'css',
  json: 'json',
  md: 'markdown',
  mdx: 'markdown',
  py: 'python',
  rs: 'rust',
  c: 'c',
  h: 'c',
  cpp: 'cpp',
  hpp: 'cpp',
  java: 'java',
  kt: 'java',
  xml: 'xml',
  svg: 'xml',
  sql: 'sql',
  vx: 'vexorin',
};

// By the lower-cased text after the last "." of the file's name; a name without one is plain text.
export function languageIdFor(fileName: string): string {
  const name = fileName.slice(Math.max(fileName.lastIndexOf('/'), fileName.lastIndexOf('\\')) + 1);
  const dot = name.lastIndexOf('.');
  if (dot < 0) return 'plaintext';
  const ext = name.slice(dot + 1).toLowerCase();
  return Object.prototype.hasOwnProperty.call(LANGUAGE_IDS, ext) ? LANGUAGE_IDS[ext] : 'plaintext';
}

// The address of a file's editor model.
export function modelUri(fileName: string): string {
  return 'file:///' + fileName.replace(/\\/g, '/');
}

export type EditorWorkerKind = 'json' | 'css' | 'html' | 'typescript' | 'editor';

// Which of the editor library's five workers serves a language label.
export function editorWorkerKind(label: string): EditorWorkerKind {
  switch (label) {
    case 'json':
      return 'json';
    case 'css':
    case 'scss':
    case 'less':
      return 'css';
    case 'html':
    case 'handlebars':
    case 'razor':
      return 'html';
    case 'typescript':
    case 'javascript':
      return 'typescript';
    default:
      return 'editor';
  }
}

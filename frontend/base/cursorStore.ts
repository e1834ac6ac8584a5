// The code editor's cursor and selection size, for the status bar.
import { create } from 'zustand';

export interface CursorState {
  cursorLine: number;
  cursorColumn: number;
  selectionLength: number;
  setCursorPosition(line: number, column: number): void;
  setSelectionLength(n: number): void;
}

export const useCursorStore = create<CursorState>()((set) => ({
  cursorLine: 1,
  cursorColumn: 1,
  selectionLength: 0,
  setCursorPosition: (cursorLine, cursorColumn) => set({ cursorLine, cursorColumn }),
  setSelectionLength: (selectionLength) => set({ selectionLength }),
}));

const LANGUAGES: Record<string, string> = {
  ts: 'TypeScript',
  tsx: 'TypeScript React',
  js: 'JavaScript',
  jsx: 'JavaScript React',
  mjs: 'JavaScript',
  cjs: 'JavaScript',
  html: 'HTML',
  htm: 'HTML',
  css: 'CSS',
  scss: 'SCSS',
  sass: 'Sass',
  less: 'Less',
  json: 'JSON',
  yaml: 'YAML',
  yml: 'YAML',
  xml: 'XML',
  toml: 'TOML',
  py: 'Python',
  rs: 'Rust',
  go: 'Go',
  java: 'Java',
  kt: 'Kotlin',
  c: 'C',
  cpp: 'C++',
  h: 'C Header',
  hpp: 'C++ Header',
  cs: 'C#',
  swift: 'Swift',
  rb: 'Ruby',
  php: 'PHP',
  lua: 'Lua',
  sh: 'Shell',
  bash: 'Bash',
  zsh: 'Zsh',
  ps1: 'PowerShell',
  bat: 'Batch',
  cmd: 'Batch',
  ini: 'INI',
  conf: 'Config',
  env: 'Environment',
  gitignore: 'Git Ignore',
  dockerignore: 'Docker Ignore',
  md: 'Markdown',
  mdx: 'MDX',
  txt: 'Plain Text',
  log: 'Log',
  vx: 'Vexorin',
  sql: 'SQL',
  graphql: 'GraphQL',
  gql: 'GraphQL',
  vue: 'Vue',
  svelte: 'Svelte',
};

// The lower-cased text after the last "." of a path (the whole path when it has none).
export function extensionOf(path: string): string {
  return path.slice(path.lastIndexOf('.') + 1).toLowerCase();
}

export function languageDisplayName(path: string | null | undefined): string {
  if (!path) return '';
  return Object.prototype.hasOwnProperty.call(LANGUAGES, extensionOf(path)) ? LANGUAGES[extensionOf(path)] : '纯文本';
}

// Custom themes as records and as files: new and copied themes, the texts of the two export files, the file
// name a theme is saved under, and the candidates an imported file yields.
import type { CustomTheme, ThemeColors } from '../base/layoutStore';
import { BUILT_IN_PALETTES } from '../base/theme';

export type BaseMode = 'dark' | 'light';

// The seven colours in their stored order, with the labels the editor shows.
export const THEME_COLOR_FIELDS: ReadonlyArray<[keyof ThemeColors, string]> = [
  ['primary', '主色调'],
  ['secondary', '辅助色'],
  ['background', '背景色'],
  ['paper', '面板色'],
  ['divider', '分割线'],
  ['textPrimary', '主文字'],
  ['textSecondary', '次文字'],
];

// The colours of a built-in mode, as a fresh record a new theme may change freely.
export function defaultThemeColors(mode: BaseMode): ThemeColors {
  const p = BUILT_IN_PALETTES[mode];
  return {
    primary: p.primary.main,
    secondary: p.secondary.main,
    background: p.background.default,
    paper: p.background.paper,
    divider: p.divider,
    textPrimary: p.text.primary,
    textSecondary: p.text.secondary,
  };
}

export const SINGLE_THEME_SUFFIX = '.vexorin-theme.json';
export const ALL_THEMES_FILE = 'vexorin-themes.json';
export const IMPORT_PARSE_ERROR = '文件解析失败，请确认是有效的 JSON 文件';
export const IMPORT_NOTHING_FOUND = '文件中没有找到有效的主题数据';

// A time-based id that no theme in `taken` has yet: a second theme made in the same millisecond takes the next.
export function newThemeId(now: number, taken: Iterable<string>, suffix = ''): string {
  const used = new Set(taken);
  let time = now;
  while (used.has(`custom-${time}${suffix}`)) time += 1;
  return `custom-${time}${suffix}`;
}

export function createThemeRecord(mode: BaseMode, id: string): CustomTheme {
  return { id, name: '我的主题', baseMode: mode, colors: defaultThemeColors(mode) };
}

export function copyThemeRecord(source: CustomTheme, id: string): CustomTheme {
  return { id, name: source.name + ' 副本', baseMode: source.baseMode, colors: { ...source.colors } };
}

const fileRecord = (t: CustomTheme) => ({ name: t.name, baseMode: t.baseMode, colors: t.colors });

// One theme: the record without its id, indented by two spaces, no newline at the end.
export function themeFileText(theme: CustomTheme): string {
  return JSON.stringify(fileRecord(theme), null, 2);
}

export function allThemesFileText(themes: CustomTheme[]): string {
  return JSON.stringify(themes.map(fileRecord), null, 2);
}

// A file-system name is at most 255 bytes.
const MAX_NAME_BYTES = 255;
const utf8Length = (s: string) => new TextEncoder().encode(s).length;

// The name a theme is saved under. The name only suggests a file name to the save dialog, so it must not read
// as a path: separators and control characters become "_", leading dots (a hidden file, or "..") go, and the
// result fits a file-system name whole, its suffix included.
export function themeFileName(themeName: string): string {
  // eslint-disable-next-line no-control-regex
  let base = themeName.replace(/[/\\\u0000-\u001f\u007f]/g, '_').trim();
  base = base.replace(/^\.+/, '').trim();
  if (base === '') base = '未命名主题';
  const room = MAX_NAME_BYTES - utf8Length(SINGLE_THEME_SUFFIX);
  const chars = [...base];
  while (utf8Length(chars.join('')) > room) chars.pop();
  return chars.join('') + SINGLE_THEME_SUFFIX;
}

export interface ImportResult {
  themes: CustomTheme[];
  // The message to show, or null to clear it.
  message: string | null;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

// A name or mode from a file is shown as text; a number or an object there must not break the page that shows it.
const asText = (v: unknown): string => (typeof v === 'string' ? v : JSON.stringify(v));

// The themes a file yields, in file order, each with "custom-" + the time + "-" + its place among those taken.
// `taken` holds the ids already in use.
export function importThemes(text: string, now: number, taken: Iterable<string> = []): ImportResult {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { themes: [], message: IMPORT_PARSE_ERROR };
  }
  const candidates = Array.isArray(parsed) ? parsed : [parsed];
  const used = new Set(taken);
  // One time for the whole file, moved on only if an id of this file would repeat one in use.
  let time = now;
  const idAt = (n: number) => `custom-${time}-${n}`;
  while (candidates.some((_c, n) => used.has(idAt(n)))) time += 1;
  const themes: CustomTheme[] = [];
  for (const c of candidates) {
    // A null among the candidates ends the file as unreadable; what came before it is kept.
    if (c === null) return { themes, message: IMPORT_PARSE_ERROR };
    if (!isObject(c) || !c.name || !c.baseMode || !c.colors) continue;
    const given = isObject(c.colors) ? c.colors : {};
    themes.push({
      id: idAt(themes.length),
      name: asText(c.name),
      baseMode: asText(c.baseMode),
      colors: { ...defaultThemeColors('dark'), ...given } as ThemeColors,
    });
  }
  return { themes, message: themes.length > 0 ? null : IMPORT_NOTHING_FOUND };
}

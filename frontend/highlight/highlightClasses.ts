// The decoration classes of the page's highlighting, shared by every highlighter: one class per colour and look
// in use, named "whl-" and a number, and one style element holding their rules. A theme change empties the
// table, so the numbers start again from 0 and the element is rewritten at the next painting.
import { colorToRgb } from './engineAdapter';

export const STYLE_ELEMENT_ID = 'wasm-highlight-styles';

// The colours of the 岚枢 description by kind of token, each with the colour it takes in the light theme. The
// editor's base grammar is themed from this table too, so the two never drift apart.
export const TOKEN_PALETTE: Readonly<Record<string, { dark: string; light: string }>> = {
  keyword: { dark: '#569CD6', light: '#0000ff' },
  string: { dark: '#BD63C5', light: '#a31515' },
  number: { dark: '#E4FAD5', light: '#098658' },
  comment: { dark: '#60AE6F', light: '#008000' },
  class: { dark: '#4EC9B0', light: '#267f99' },
  method: { dark: '#9CDCFE', light: '#795e26' },
  variable: { dark: '#9B9BC8', light: '#001080' },
  punctuation: { dark: '#D69D85', light: '#393a34' },
  annotation: { dark: '#FFFD9B', light: '#795e26' },
};

// The light theme's colour for each colour the description produces, keyed as the engine writes a colour; any
// other colour is drawn as it is.
export const LIGHT_COLORS: Readonly<Record<string, string>> = Object.fromEntries(
  Object.values(TOKEN_PALETTE).map(({ dark, light }) => [colorToRgb(parseInt(dark.slice(1), 16)), light]),
);

export const drawnColor = (color: string, isDark: boolean) => (isDark ? color : (LIGHT_COLORS[color] ?? color));

interface ClassEntry {
  name: string;
  color: string;
  isBold: boolean;
  isItalic: boolean;
}

const classes = new Map<string, ClassEntry>();
let counter = 0;
let dirty = false;

export function highlightClassFor(color: string, isBold: boolean, isItalic: boolean): string {
  const key = `${color}|${isBold ? 1 : 0}|${isItalic ? 1 : 0}`;
  let entry = classes.get(key);
  if (!entry) {
    entry = { name: 'whl-' + counter++, color, isBold, isItalic };
    classes.set(key, entry);
    dirty = true;
  }
  return entry.name;
}

export function resetHighlightClasses(): void {
  classes.clear();
  counter = 0;
  dirty = true;
}

export function highlightStyleText(): string {
  return [...classes.values()]
    .map(
      (c) =>
        `.${c.name}{color:${c.color}!important${c.isBold ? ';font-weight:bold' : ''}${c.isItalic ? ';font-style:italic' : ''}}`,
    )
    .join('\n');
}

export function flushHighlightStyles(): void {
  if (!dirty) return;
  dirty = false;
  let element = document.getElementById(STYLE_ELEMENT_ID);
  if (!element) {
    element = document.createElement('style');
    element.id = STYLE_ELEMENT_ID;
    document.head.appendChild(element);
  }
  element.textContent = highlightStyleText();
}

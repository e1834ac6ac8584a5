// The decoration classes of the page's highlighting, shared by every highlighter: one class per colour and look
// in use, named "whl-" and a number, and one style element holding their rules. A theme change empties the
// table, so the numbers start again from 0 and the element is rewritten at the next painting.
export const STYLE_ELEMENT_ID = 'wasm-highlight-styles';

// The light theme's colour for each colour the 岚枢 description produces; any other colour is drawn as it is.
export const LIGHT_COLORS: Readonly<Record<string, string>> = {
  'rgb(86,156,214)': '#0000ff', // keyword
  'rgb(189,99,197)': '#a31515', // string
  'rgb(228,250,213)': '#098658', // number
  'rgb(96,174,111)': '#008000', // comment
  'rgb(78,201,176)': '#267f99', // class
  'rgb(156,220,254)': '#795e26', // method
  'rgb(155,155,200)': '#001080', // variable
  'rgb(214,157,133)': '#393a34', // punctuation
  'rgb(255,253,155)': '#795e26', // annotation
};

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

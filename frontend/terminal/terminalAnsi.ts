// Colours and character widths of the terminal: the two 8-colour palettes, the SGR pen rules, and which code
// units take two cells. Pure: the screen buffer, the renderer and node tools import it alike.

// Indexed 0–7 as black, red, green, yellow, blue, magenta, cyan, white.
export const ansiColors = ['#000000', '#cd3131', '#0dbc79', '#e5e510', '#2472c8', '#bc3fbc', '#11a8cd', '#e5e5e5'];
export const ansiBrightColors = [
  '#666666',
  '#f14c4c',
  '#23d18b',
  '#f5f543',
  '#3b8eea',
  '#d670d6',
  '#29b8db',
  '#ffffff',
];

// A colour as the buffer stores it in one 32-bit word: 0 is the theme's default, PALETTE | i is entry i of the
// 16 palette colours (normal then bright), RGB | 0xRRGGBB a colour of its own.
const DEFAULT_COLOR = 0;
const PALETTE = 0x1000000;
const RGB = 0x2000000;

const paletteColor = (index: number): number => PALETTE | index;

// Components outside 0–255 are clamped, which is what CSS does with them when they are drawn.
function rgbColor(r: number, g: number, b: number): number {
  const c = (v: number) => (v < 0 ? 0 : v > 255 ? 255 : v | 0);
  return RGB | (c(r) << 16) | (c(g) << 8) | c(b);
}

// The CSS text of a stored colour: a palette entry as its hex text, any other colour as "rgb(r,g,b)"; null for
// the theme's default.
export function colorText(color: number): string | null {
  if (color === DEFAULT_COLOR) return null;
  if (color & PALETTE) {
    const i = color & 0xf;
    return i < 8 ? ansiColors[i] : ansiBrightColors[i - 8];
  }
  return `rgb(${(color >> 16) & 0xff},${(color >> 8) & 0xff},${color & 0xff})`;
}

// Style flags of a cell and of the pen.
export const BOLD = 1;
export const ITALIC = 2;
export const UNDERLINE = 4;
export const DIM = 8;

// The pen new characters are printed with.
export interface Pen {
  fg: number;
  bg: number;
  flags: number;
}

export const defaultPen = (): Pen => ({ fg: DEFAULT_COLOR, bg: DEFAULT_COLOR, flags: 0 });

// The 256-colour table: 0–15 the palettes, 16–231 the 6×6×6 cube, 232 and above the greys (white past 255).
function indexedColor(c: number): number {
  if (c < 16) return paletteColor(c);
  if (c < 232) {
    const s = c - 16;
    return rgbColor(51 * Math.floor(s / 36), 51 * Math.floor((s % 36) / 6), 51 * (s % 6));
  }
  const v = 10 * (c - 232) + 8;
  return rgbColor(v, v, v);
}

// The colour after a 38 or 48 whose first parameter is at `i`, and where the walk goes on. A form it does not
// know gives the default colour and moves one step.
export function parseExtendedColor(
  params: ArrayLike<number>,
  count: number,
  i: number,
): { color: number; next: number } {
  if (params[i] === 5 && i + 1 < count) {
    const c = params[i + 1];
    return { color: c < 0 ? DEFAULT_COLOR : indexedColor(c), next: i + 2 };
  }
  if (params[i] === 2 && i + 3 < count) {
    return { color: rgbColor(params[i + 1], params[i + 2], params[i + 3]), next: i + 4 };
  }
  return { color: DEFAULT_COLOR, next: i + 1 };
}

// Applies the first `count` parameters of a "m" sequence to the pen.
export function applySgr(pen: Pen, params: ArrayLike<number>, count: number): void {
  let i = 0;
  while (i < count) {
    const v = params[i];
    if (v === 38 || v === 48) {
      const { color, next } = parseExtendedColor(params, count, i + 1);
      if (v === 38) pen.fg = color;
      else pen.bg = color;
      i = next;
      continue;
    }
    if (v === 0) {
      pen.fg = DEFAULT_COLOR;
      pen.bg = DEFAULT_COLOR;
      pen.flags = 0;
    } else if (v === 1) pen.flags |= BOLD;
    else if (v === 2) pen.flags |= DIM;
    else if (v === 3) pen.flags |= ITALIC;
    else if (v === 4) pen.flags |= UNDERLINE;
    else if (v === 22) pen.flags &= ~(BOLD | DIM);
    else if (v === 23) pen.flags &= ~ITALIC;
    else if (v === 24) pen.flags &= ~UNDERLINE;
    else if (v >= 30 && v <= 37) pen.fg = paletteColor(v - 30);
    else if (v === 39) pen.fg = DEFAULT_COLOR;
    else if (v >= 40 && v <= 47) pen.bg = paletteColor(v - 40);
    else if (v === 49) pen.bg = DEFAULT_COLOR;
    else if (v >= 90 && v <= 97) pen.fg = paletteColor(8 + v - 90);
    else if (v >= 100 && v <= 107) pen.bg = paletteColor(8 + v - 100);
    i++;
  }
}

const WIDE_RANGES = [
  [0x4e00, 0x9fff],
  [0x3400, 0x4dbf],
  [0x3040, 0x309f],
  [0x30a0, 0x30ff],
  [0xac00, 0xd7af],
  [0xff00, 0xffef],
  [0x3000, 0x303f],
  [0x2e80, 0x2eff],
  [0x2f00, 0x2fdf],
  [0x31c0, 0x31ef],
  [0xf900, 0xfaff],
];
// One byte per code unit, so the printing loop decides a width with one load.
const WIDE = new Uint8Array(0x10000);
for (const [from, to] of WIDE_RANGES) WIDE.fill(1, from, to + 1);

// Whether a UTF-16 code unit takes two cells: CJK ideographs, kana, hangul, full-width forms and CJK
// punctuation. Each half of a surrogate pair is one cell.
export const isWideChar = (code: number): boolean => WIDE[code] === 1;

export const isHighSurrogate = (code: number): boolean => code >= 0xd800 && code <= 0xdbff;
export const isLowSurrogate = (code: number): boolean => code >= 0xdc00 && code <= 0xdfff;

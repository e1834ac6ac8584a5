// Draws one frame of a terminal view onto a 2D context already scaled to CSS pixels. It reads the buffer and
// the view's state and changes neither (except for handing back the clamped scroll offset): the whole area is
// repainted, backgrounds as runs of equal cells, the text cell by cell on the grid.
import type { TerminalBuffer } from './TerminalBuffer';
import { BOLD, colorText, DIM, isHighSurrogate, isLowSurrogate, ITALIC, UNDERLINE } from './terminalAnsi';
import { cellBg, cellCode, cellFg, cellFlags, isPlaceholder, lineWidth } from './terminalCells';
import { lineOnRow, selectedColumns, type Selection } from './terminalSelection';

export interface TerminalColors {
  text: string;
  background: string;
  cursor: string;
  dark: boolean;
}

export interface TerminalFonts {
  normal: string;
  bold: string;
  italic: string;
  boldItalic: string;
}

export interface CellMetrics {
  width: number;
  height: number;
}

// The normal font and its bold, italic and bold-italic forms, with fallbacks for glyphs the family lacks.
export function terminalFonts(family: string, size: number): TerminalFonts {
  const normal = `${size}px '${family}', 'Noto Sans Mono', monospace`;
  return { normal, bold: 'bold ' + normal, italic: 'italic ' + normal, boldItalic: 'bold italic ' + normal };
}

// The cell size: the width measured over ten "M"s when a context is there, else 0.6 of the font size.
export function cellMetrics(
  ctx: Pick<CanvasRenderingContext2D, 'font' | 'measureText'> | null,
  fonts: TerminalFonts,
  fontSize: number,
  lineHeight: number,
): CellMetrics {
  let width = Math.ceil(fontSize * 0.6);
  if (ctx) {
    ctx.font = fonts.normal;
    const measured = Math.ceil(ctx.measureText('MMMMMMMMMM').width / 10);
    if (measured > 0) width = measured;
  }
  return { width, height: Math.ceil(fontSize * lineHeight) };
}

export interface FrameInput {
  buffer: TerminalBuffer;
  scrollOffset: number;
  selection: Selection | null;
  cell: CellMetrics;
  fonts: TerminalFonts;
  colors: TerminalColors;
  cursorStyle: string;
  cursorBlink: boolean;
  now: number;
  width: number; // the drawing area, CSS px
  height: number;
}

// Colour texts of stored colours, kept for the next frames; emptied when a flood of colours fills it.
const colorCache = new Map<number, string>();
function cssColor(color: number, fallback: string): string {
  if (color === 0) return fallback;
  let text = colorCache.get(color);
  if (text === undefined) {
    if (colorCache.size > 4096) colorCache.clear();
    colorCache.set(color, (text = colorText(color)!));
  }
  return text;
}

const fontFor = (fonts: TerminalFonts, flags: number) =>
  flags & BOLD ? (flags & ITALIC ? fonts.boldItalic : fonts.bold) : flags & ITALIC ? fonts.italic : fonts.normal;

// Draws the frame; answers the scroll offset clamped to the scrollback's length.
export function drawTerminal(ctx: CanvasRenderingContext2D, f: FrameInput): number {
  const { buffer, cell, colors, width, height } = f;
  const cw = cell.width;
  const ch = cell.height;
  ctx.clearRect(0, 0, width, height);
  ctx.fillStyle = colors.background;
  ctx.fillRect(0, 0, width, height);

  const scrollOffset = Math.max(0, Math.min(f.scrollOffset, buffer.scrollback.length));
  const shownRows = Math.min(buffer.rows, Math.floor(height / ch));
  const shownCols = Math.min(buffer.cols, Math.floor(width / cw));
  const baseline = Math.floor(ch * 0.75);
  const cursorShown = scrollOffset === 0 && buffer.cursorCol * cw < width && (!f.cursorBlink || f.now % 1000 < 500);
  ctx.textBaseline = 'alphabetic';
  let font = '';

  for (let row = 0; row < shownRows; row++) {
    const line = lineOnRow(buffer, scrollOffset, row);
    if (!line) continue;
    const y = row * ch;
    const cols = Math.min(shownCols, lineWidth(line));

    if (f.selection) {
      const span = selectedColumns(f.selection, row, buffer.cols);
      if (span) {
        const from = Math.max(0, span[0]);
        const to = Math.min(span[1], shownCols - 1);
        if (to >= from) {
          ctx.fillStyle = colors.dark ? 'rgba(100, 150, 255, 0.3)' : 'rgba(50, 100, 200, 0.3)';
          ctx.fillRect(from * cw, y, (to - from + 1) * cw, ch);
        }
      }
    }

    for (let col = 0; col < cols;) {
      const bg = cellBg(line, col);
      let end = col + 1;
      while (end < cols && cellBg(line, end) === bg) end++;
      if (bg !== 0) {
        ctx.fillStyle = cssColor(bg, colors.background);
        ctx.fillRect(col * cw, y, Math.min(end * cw, width) - col * cw, ch);
      }
      col = end;
    }

    for (let col = 0; col < cols; col++) {
      const code = cellCode(line, col);
      if (code <= 0x20 || isLowSurrogate(code)) continue; // blanks, placeholders, a pair's second half
      let text = String.fromCharCode(code);
      if (isHighSurrogate(code)) {
        // The pair is one glyph, drawn from its first cell.
        const next = col + 1 < lineWidth(line) ? cellCode(line, col + 1) : -1;
        if (!isLowSurrogate(next)) continue;
        text += String.fromCharCode(next);
      }
      const flags = cellFlags(line, col);
      const wanted = fontFor(f.fonts, flags);
      if (wanted !== font) ctx.font = font = wanted;
      const fg = cssColor(cellFg(line, col), colors.text);
      ctx.fillStyle = fg;
      if (flags & DIM) ctx.globalAlpha = 0.5;
      const x = col * cw;
      ctx.fillText(text, x, y + baseline);
      if (flags & UNDERLINE) {
        const cells = col + 1 < lineWidth(line) && isPlaceholder(line, col + 1) ? 2 : 1;
        ctx.fillRect(x, y + ch - 1, Math.min(x + cells * cw, width) - x, 1);
      }
      if (flags & DIM) ctx.globalAlpha = 1;
    }

    if (cursorShown && row === buffer.cursorRow) {
      const x = buffer.cursorCol * cw;
      ctx.globalAlpha = 0.8;
      ctx.fillStyle = colors.cursor;
      if (f.cursorStyle === 'block') {
        ctx.fillRect(x, y, cw, ch);
        const code = buffer.cursorCol < lineWidth(line) ? cellCode(line, buffer.cursorCol) : -1;
        if (code > 0x20) {
          ctx.font = font = f.fonts.normal;
          ctx.fillStyle = colors.background;
          ctx.fillText(String.fromCharCode(code), x, y + baseline);
        }
      } else if (f.cursorStyle === 'underline') ctx.fillRect(x, y + ch - 2, cw, 2);
      else ctx.fillRect(x, y, 2, ch);
      ctx.globalAlpha = 1;
    }
  }
  return scrollOffset;
}

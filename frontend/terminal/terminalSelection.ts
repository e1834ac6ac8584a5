// Selections in a terminal view. Cells are in view coordinates: row 0 is the top row shown, so a selection
// stays on the same rows of the view when it scrolls.
import type { TerminalBuffer } from './TerminalBuffer';
import { cellCode, lineWidth, type Line } from './terminalCells';

export interface CellPos {
  row: number;
  col: number;
}

export interface Selection {
  start: CellPos;
  end: CellPos;
}

// The two ends in reading order.
export function ordered({ start, end }: Selection): Selection {
  const before = start.row < end.row || (start.row === end.row && start.col <= end.col);
  return before ? { start, end } : { start: end, end: start };
}

// The selected columns of a view row, first and last included, or null when the row is not selected.
export function selectedColumns(sel: Selection, row: number, cols: number): [number, number] | null {
  const { start, end } = ordered(sel);
  if (row < start.row || row > end.row) return null;
  return [row === start.row ? start.col : 0, row === end.row ? end.col : cols - 1];
}

// The buffer line shown on a view row when the view is `scrollOffset` lines up into the scrollback.
export function lineOnRow(buffer: TerminalBuffer, scrollOffset: number, row: number): Line | undefined {
  return buffer.lineAt(buffer.scrollback.length - scrollOffset + row);
}

// The selected text: each row's cells within the line's length, trailing blanks removed, rows joined by LF.
// The right half of a wide character holds nothing and gives nothing, so copied text reads as it was printed.
export function selectedText(buffer: TerminalBuffer, scrollOffset: number, sel: Selection): string {
  const { start, end } = ordered(sel);
  const rows: string[] = [];
  for (let row = start.row; row <= end.row; row++) {
    const line = lineOnRow(buffer, scrollOffset, row);
    if (!line) continue;
    const [from, to] = selectedColumns(sel, row, buffer.cols)!;
    let text = '';
    for (let col = Math.max(0, from); col <= Math.min(to, lineWidth(line) - 1); col++) {
      const code = cellCode(line, col);
      if (code >= 0) text += String.fromCharCode(code);
    }
    rows.push(text.replace(/ +$/, ''));
  }
  return rows.join('\n');
}

const isWordCode = (code: number) =>
  (code >= 0x41 && code <= 0x5a) ||
  (code >= 0x61 && code <= 0x7a) ||
  (code >= 0x30 && code <= 0x39) ||
  code === 0x5f ||
  code === 0x2d;

// A double click: the clicked cell, widened over neighbouring letters, digits, "_" and "-".
export function wordAt(buffer: TerminalBuffer, scrollOffset: number, at: CellPos): Selection {
  const line = lineOnRow(buffer, scrollOffset, at.row);
  let from = at.col;
  let to = at.col;
  if (line && at.col < lineWidth(line) && isWordCode(cellCode(line, at.col))) {
    while (from > 0 && isWordCode(cellCode(line, from - 1))) from--;
    while (to < lineWidth(line) - 1 && isWordCode(cellCode(line, to + 1))) to++;
  }
  return { start: { row: at.row, col: from }, end: { row: at.row, col: to } };
}

// How the screen buffer stores a line: one Uint32Array with three words per cell, so that scrolling a flood of
// output moves arrays instead of making thousands of small objects.
//
//   word 0: the cell's UTF-16 code unit XOR 0x20 in the low 16 bits (so an all-zero cell is a blank " "), the
//           style flags of terminalAnsi (BOLD…DIM) at bit 16 and PLACEHOLDER for the right half of a wide
//           character;
//   word 1, word 2: the foreground and background colour as terminalAnsi stores them (0 = the theme's).
//
// A new Uint32Array is therefore a blank line, and erasing is filling with 0.
import { BOLD, colorText, DIM, ITALIC, UNDERLINE } from './terminalAnsi';

export type Line = Uint32Array;

export const CELL_WORDS = 3;
export const FLAG_SHIFT = 16;
export const PLACEHOLDER = 1 << 20;
const CODE_MASK = 0xffff;

export const blankLine = (width: number): Line => new Uint32Array(width * CELL_WORDS);
export const lineWidth = (line: Line): number => line.length / CELL_WORDS;

export const isPlaceholder = (line: Line, col: number): boolean => (line[col * CELL_WORDS] & PLACEHOLDER) !== 0;

// The cell's code unit; −1 for a placeholder, which holds no character.
export function cellCode(line: Line, col: number): number {
  const w = line[col * CELL_WORDS];
  return w & PLACEHOLDER ? -1 : (w & CODE_MASK) ^ 0x20;
}

export const cellFlags = (line: Line, col: number): number => (line[col * CELL_WORDS] >>> FLAG_SHIFT) & 0xf;
export const cellFg = (line: Line, col: number): number => line[col * CELL_WORDS + 1];
export const cellBg = (line: Line, col: number): number => line[col * CELL_WORDS + 2];

// One cell in the form readers outside the buffer use: `char` "" for a placeholder, colours as CSS texts.
export interface Cell {
  char: string;
  fg: string | null;
  bg: string | null;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  dim: boolean;
  isPlaceholder: boolean;
}

export function cellAt(line: Line, col: number): Cell {
  const code = cellCode(line, col);
  const flags = cellFlags(line, col);
  return {
    char: code < 0 ? '' : String.fromCharCode(code),
    fg: colorText(cellFg(line, col)),
    bg: colorText(cellBg(line, col)),
    bold: (flags & BOLD) !== 0,
    italic: (flags & ITALIC) !== 0,
    underline: (flags & UNDERLINE) !== 0,
    dim: (flags & DIM) !== 0,
    isPlaceholder: code < 0,
  };
}

// The line's characters as a string, a placeholder giving nothing (so a wide character reads as itself).
export function lineText(line: Line, from = 0, to = lineWidth(line)): string {
  let text = '';
  for (let col = from; col < to; col++) {
    const code = cellCode(line, col);
    if (code >= 0) text += String.fromCharCode(code);
  }
  return text;
}

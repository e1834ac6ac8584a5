// The screen of one terminal: `rows` lines of `cols` cells, the lines that scrolled off the top, the cursor and
// the pen. It is the decoder's sink: printable runs are put on the screen, control characters and CSI
// sequences move the cursor, erase, scroll and colour. No input makes it fail or grow past rows × cols cells
// and `maxScrollback` lines.
import { applySgr, defaultPen, isHighSurrogate, isWideChar, type Pen } from './terminalAnsi';
import { blankLine, CELL_WORDS, FLAG_SHIFT, PLACEHOLDER, type Line } from './terminalCells';
import { ControlSequenceDecoder, type DecoderSink } from './terminalDecoder';

// The newest `capacity` lines, oldest first, in a ring so that dropping the oldest costs nothing.
export class LineRing {
  private items: Line[] = [];
  private head = 0;
  length = 0;

  constructor(readonly capacity: number) {}

  at(index: number): Line {
    return this.items[(this.head + index) % this.capacity];
  }

  // Adds a line; answers the line that had to go to make room, if any.
  push(line: Line): Line | null {
    if (this.capacity === 0) return line;
    if (this.length < this.capacity) {
      this.items[(this.head + this.length) % this.capacity] = line;
      this.length++;
      return null;
    }
    const dropped = this.items[this.head];
    this.items[this.head] = line;
    this.head = (this.head + 1) % this.capacity;
    return dropped;
  }

  clear(): void {
    this.items = [];
    this.head = 0;
    this.length = 0;
  }
}

const clamp = (v: number, max: number): number => (v < 0 ? 0 : v > max ? max : v);

const isBlank = (line: Line): boolean => {
  for (let i = 0; i < line.length; i++) if (line[i] !== 0) return false;
  return true;
};

const BEL = 0x07;
const BS = 0x08;
const TAB = 0x09;
const LF = 0x0a;
const CR = 0x0d;

export class TerminalBuffer implements DecoderSink {
  cols: number;
  rows: number;
  lines: Line[];
  readonly scrollback: LineRing;
  readonly maxScrollback: number;
  cursorRow = 0;
  cursorCol = 0;
  readonly sgr: Pen = defaultPen();
  savedCursor: { row: number; col: number } | null = null;
  onBell: (() => void) | null = null;
  private readonly decoder = new ControlSequenceDecoder();

  constructor(cols: number, rows: number, maxScrollback = 1000) {
    this.cols = Math.max(1, Math.floor(cols));
    this.rows = Math.max(1, Math.floor(rows));
    this.maxScrollback = Math.max(0, Math.floor(maxScrollback));
    this.scrollback = new LineRing(this.maxScrollback);
    this.lines = Array.from({ length: this.rows }, () => blankLine(this.cols));
  }

  write(text: string): void {
    this.decoder.feed(text, this);
  }

  // Line `index` of scrollback-then-screen.
  lineAt(index: number): Line | undefined {
    const back = this.scrollback.length;
    return index < back ? (index >= 0 ? this.scrollback.at(index) : undefined) : this.lines[index - back];
  }

  print(text: string, start: number, end: number): number {
    const cols = this.cols;
    const flags = this.sgr.flags << FLAG_SHIFT;
    const { fg, bg } = this.sgr;
    this.ensureCursorInBounds();
    let col = this.cursorCol;
    let line = this.lines[this.cursorRow];
    let i = start;
    for (; i < end; i++) {
      const code = text.charCodeAt(i);
      if (code < 0x20) break;
      let wide = false;
      if (code >= 0x2e80) {
        wide = isWideChar(code);
        // A wide character, or the first half of a surrogate pair, never starts in the last column (the pair
        // would be split over two rows); the last column keeps its old cell.
        if ((wide || isHighSurrogate(code)) && col >= cols - 1) {
          line = this.nextRow();
          col = 0;
        }
      }
      let k = col * CELL_WORDS;
      line[k] = (code ^ 0x20) | flags;
      line[k + 1] = fg;
      line[k + 2] = bg;
      col++;
      if (wide && col < cols) {
        k += CELL_WORDS;
        line[k] = PLACEHOLDER | flags;
        line[k + 1] = fg;
        line[k + 2] = bg;
        col++;
      }
      // No pending wrap: writing the last column moves to the next line at once.
      if (col >= cols) {
        line = this.nextRow();
        col = 0;
      }
    }
    this.cursorCol = col;
    return i;
  }

  // Column 0 of the next row, scrolling at the bottom; answers the cursor's new line.
  private nextRow(): Line {
    this.cursorCol = 0;
    if (++this.cursorRow >= this.rows) {
      this.scrollUp();
      this.cursorRow = this.rows - 1;
    }
    return this.lines[this.cursorRow];
  }

  control(code: number): void {
    switch (code) {
      case CR:
        this.cursorCol = 0;
        break;
      case LF:
        this.cursorRow++;
        this.ensureCursorInBounds();
        break;
      case BS:
        if (this.cursorCol > 0) this.cursorCol--;
        break;
      case TAB:
        this.cursorCol = Math.min((Math.floor(this.cursorCol / 8) + 1) * 8, this.cols - 1);
        break;
      case BEL:
        this.onBell?.();
        break;
    }
  }

  ensureCursorInBounds(): void {
    if (this.cursorCol >= this.cols) {
      this.cursorCol = 0;
      this.cursorRow++;
    }
    while (this.cursorRow >= this.rows) {
      this.scrollUp();
      this.cursorRow--;
    }
  }

  // The top line goes into the scrollback; a blank line comes in at the bottom. A line pushed out of a full
  // scrollback is blanked and reused when it has the screen's width.
  scrollUp(): void {
    const dropped = this.scrollback.push(this.lines.shift()!);
    let fresh: Line;
    if (dropped && dropped.length === this.cols * CELL_WORDS) {
      dropped.fill(0);
      fresh = dropped;
    } else fresh = blankLine(this.cols);
    this.lines.push(fresh);
  }

  handleCSI(final: number, params: ArrayLike<number>, count: number): void {
    const p1 = count > 0 ? params[0] : 0;
    const p2 = count > 1 ? params[1] : 0;
    const n = p1 === 0 ? 1 : p1;
    const lastRow = this.rows - 1;
    const lastCol = this.cols - 1;
    switch (String.fromCharCode(final)) {
      case 'm':
        applySgr(this.sgr, params, count);
        break;
      case 'A':
        this.cursorRow = clamp(this.cursorRow - n, lastRow);
        break;
      case 'B':
        this.cursorRow = clamp(this.cursorRow + n, lastRow);
        break;
      case 'C':
        this.cursorCol = clamp(this.cursorCol + n, lastCol);
        break;
      case 'D':
        this.cursorCol = clamp(this.cursorCol - n, lastCol);
        break;
      case 'E':
        this.cursorRow = clamp(this.cursorRow + n, lastRow);
        this.cursorCol = 0;
        break;
      case 'F':
        this.cursorRow = clamp(this.cursorRow - n, lastRow);
        this.cursorCol = 0;
        break;
      case 'G':
        this.cursorCol = clamp((p1 || 1) - 1, lastCol);
        break;
      case 'd':
        this.cursorRow = clamp((p1 || 1) - 1, lastRow);
        break;
      case 'H':
      case 'f':
        this.cursorRow = clamp((p1 || 1) - 1, lastRow);
        this.cursorCol = clamp((p2 || 1) - 1, lastCol);
        break;
      case 'J':
        if (p1 === 0) this.clearToEnd();
        else if (p1 === 1) this.clearToStart();
        else if (p1 === 2 || p1 === 3) this.clearAll();
        break;
      case 'K':
        if (p1 === 0) this.clearLineToEnd();
        else if (p1 === 1) this.clearLineToStart();
        else if (p1 === 2) this.clearEntireLine();
        break;
      case 'X':
        if (n > 0) this.blankCells(this.cursorCol, Math.min(this.cols, this.cursorCol + n));
        break;
      case 'P':
        if (n > 0) this.deleteCells(Math.min(n, this.cols - this.cursorCol));
        break;
      case '@':
        if (n > 0) this.insertCells(Math.min(n, this.cols - this.cursorCol));
        break;
      case 'L':
        if (n > 0) this.insertLines(Math.min(n, this.rows - this.cursorRow));
        break;
      case 'M':
        if (n > 0) this.deleteLines(Math.min(n, this.rows - this.cursorRow));
        break;
      case 'S':
        for (let i = Math.min(n, this.rows + this.maxScrollback); i > 0; i--) this.scrollUp();
        break;
      case 'T':
        if (n > 0) {
          const k = Math.min(n, this.rows);
          this.lines.splice(this.rows - k, k);
          this.lines.unshift(...this.blankLines(k));
        }
        break;
      case 's':
        this.savedCursor = { row: this.cursorRow, col: this.cursorCol };
        break;
      case 'u':
        if (this.savedCursor) {
          this.cursorRow = clamp(this.savedCursor.row, lastRow);
          this.cursorCol = clamp(this.savedCursor.col, lastCol);
        }
        break;
    }
  }

  private blankLines(k: number): Line[] {
    return Array.from({ length: k }, () => blankLine(this.cols));
  }

  private blankCells(from: number, to: number): void {
    this.lines[this.cursorRow].fill(0, from * CELL_WORDS, to * CELL_WORDS);
  }

  private deleteCells(k: number): void {
    const line = this.lines[this.cursorRow];
    const at = this.cursorCol * CELL_WORDS;
    line.copyWithin(at, at + k * CELL_WORDS);
    line.fill(0, (this.cols - k) * CELL_WORDS);
  }

  private insertCells(k: number): void {
    const line = this.lines[this.cursorRow];
    const at = this.cursorCol * CELL_WORDS;
    line.copyWithin(at + k * CELL_WORDS, at, (this.cols - k) * CELL_WORDS);
    line.fill(0, at, at + k * CELL_WORDS);
  }

  private insertLines(k: number): void {
    this.lines.splice(this.rows - k, k);
    this.lines.splice(this.cursorRow, 0, ...this.blankLines(k));
  }

  private deleteLines(k: number): void {
    this.lines.splice(this.cursorRow, k);
    this.lines.push(...this.blankLines(k));
  }

  clearLineToEnd(): void {
    this.blankCells(this.cursorCol, this.cols);
  }

  clearLineToStart(): void {
    this.blankCells(0, this.cursorCol + 1);
  }

  clearEntireLine(): void {
    this.blankCells(0, this.cols);
  }

  clearToEnd(): void {
    this.clearLineToEnd();
    for (let r = this.cursorRow + 1; r < this.rows; r++) this.lines[r].fill(0);
  }

  clearToStart(): void {
    this.clearLineToStart();
    for (let r = 0; r < this.cursorRow; r++) this.lines[r].fill(0);
  }

  clearAll(): void {
    for (const line of this.lines) line.fill(0);
    this.scrollback.clear();
    this.cursorRow = 0;
    this.cursorCol = 0;
  }

  // Lines are padded or cut to the new width (the scrollback keeps its widths). When rows go, blank lines
  // below the cursor go first; after them the top lines move into the scrollback and the cursor moves up
  // with its line, so the prompt stays where the shell left it.
  resize(cols: number, rows: number): void {
    cols = Math.max(1, Math.floor(cols));
    rows = Math.max(1, Math.floor(rows));
    if (cols !== this.cols) {
      this.lines = this.lines.map((old) => {
        const line = blankLine(cols);
        line.set(old.subarray(0, Math.min(old.length, line.length)));
        return line;
      });
    }
    while (this.lines.length < rows) this.lines.push(blankLine(cols));
    while (this.lines.length > rows) {
      if (this.lines.length - 1 > this.cursorRow && isBlank(this.lines[this.lines.length - 1])) {
        this.lines.pop();
        continue;
      }
      this.scrollback.push(this.lines.shift()!);
      if (this.cursorRow > 0) this.cursorRow--;
    }
    this.cols = cols;
    this.rows = rows;
    this.cursorRow = Math.min(this.cursorRow, rows - 1);
    this.cursorCol = Math.min(this.cursorCol, cols - 1);
  }
}

import { describe, expect, test } from 'vitest';
import { TerminalBuffer } from './TerminalBuffer';
import { cellAt, lineText, type Line } from './terminalCells';

const E = '\x1b';
const rowText = (line: Line | undefined) => (line ? lineText(line).replace(/ +$/, '') : '');
const screen = (b: TerminalBuffer) => b.lines.map(rowText);
const back = (b: TerminalBuffer) => Array.from({ length: b.scrollback.length }, (_, i) => rowText(b.scrollback.at(i)));
const cursor = (b: TerminalBuffer) => [b.cursorRow, b.cursorCol];
const make = (text: string, cols = 10, rows = 4, max = 1000) => {
  const b = new TerminalBuffer(cols, rows, max);
  b.write(text);
  return b;
};
// Everything a reader can see, to compare two buffers fed the same output.
const snapshot = (b: TerminalBuffer) => ({
  screen: b.lines.map((l) => Array.from(l)),
  back: Array.from({ length: b.scrollback.length }, (_, i) => Array.from(b.scrollback.at(i))),
  cursor: cursor(b),
  pen: { ...b.sgr },
  saved: b.savedCursor,
});

describe('printing and control characters', () => {
  test.each([
    { name: 'CR LF starts the next row', input: 'ab\r\ncd', rows: ['ab', 'cd', '', ''], at: [1, 2] },
    { name: 'a full row moves to the next at once', input: '0123456789', rows: ['0123456789', '', '', ''], at: [1, 0] },
    { name: 'LF keeps the column', input: 'ab\ncd', rows: ['ab', '  cd', '', ''], at: [1, 4] },
    { name: 'BS stops at column 0', input: '\b\bab\bc', rows: ['ac', '', '', ''], at: [0, 2] },
    { name: 'TAB goes to the next multiple of 8', input: 'a\tb', rows: ['a       b', '', '', ''], at: [0, 9] },
    { name: 'TAB stops at the last column', input: '123456789\tx', rows: ['123456789x', '', '', ''], at: [1, 0] },
    { name: 'other controls are ignored', input: 'a\x00\x01\x0e\x7fb', rows: ['a\x7fb', '', '', ''], at: [0, 3] },
    { name: 'a wide character fills two cells', input: '岚枢x', rows: ['岚枢x', '', '', ''], at: [0, 5] },
    {
      name: 'a wide character skips the last column',
      input: '123456789岚',
      rows: ['123456789', '岚', '', ''],
      at: [1, 2],
    },
  ])('$name', ({ input, rows, at }) => {
    const b = make(input);
    expect(screen(b)).toEqual(rows);
    expect(cursor(b)).toEqual(at);
  });

  test('a wide character in the last column leaves that cell as it was and gets a placeholder', () => {
    const b = make('abcdefghij' + `${E}[1;10H` + '岚');
    expect(cellAt(b.lines[0], 9).char).toBe('j');
    expect(cellAt(b.lines[1], 0).char).toBe('岚');
    expect(cellAt(b.lines[1], 1)).toMatchObject({ char: '', isPlaceholder: true });
  });

  test('a surrogate pair stays on one row, in two cells that read back as the pair', () => {
    const b = make('123456789😀');
    expect(rowText(b.lines[0])).toBe('123456789');
    expect(rowText(b.lines[1])).toBe('😀');
    expect(cursor(b)).toEqual([1, 2]);
  });

  test('output past the bottom row scrolls into the scrollback', () => {
    const b = make('1\r\n2\r\n3\r\n4\r\n5\r\n0123456789');
    expect(back(b)).toEqual(['1', '2', '3']);
    expect(screen(b)).toEqual(['4', '5', '0123456789', '']);
    expect(cursor(b)).toEqual([3, 0]);
  });

  test('the scrollback keeps the newest lines up to its limit', () => {
    const b = new TerminalBuffer(20, 5, 100);
    for (let i = 0; i < 155; i++) b.write(`line ${i}\r\n`);
    expect(b.scrollback.length).toBe(100);
    expect(rowText(b.scrollback.at(0))).toBe('line 51');
    expect(rowText(b.scrollback.at(99))).toBe('line 150');
    expect(rowText(b.lineAt(100))).toBe('line 151');
  });

  test('each bell character calls the bell once; an OSC ended by BEL does not ring', () => {
    const b = make(`a\x07b\x07${E}]0;title\x07c`);
    let rings = 0;
    b.onBell = () => rings++;
    b.write(`\x07${E}]2;t\x07\x07`);
    expect(rings).toBe(2);
    expect(screen(b)[0]).toBe('abc');
  });
});

describe('cursor sequences', () => {
  // From row 5, column 5 of a 20 × 10 screen.
  test.each([
    ['5;10H', [4, 9]],
    ['0;0H', [0, 0]],
    ['H', [0, 0]],
    ['999;999H', [9, 19]],
    ['3;4f', [2, 3]],
    ['3A', [2, 5]],
    ['99A', [0, 5]],
    ['-2A', [7, 5]],
    ['A', [4, 5]],
    ['2B', [7, 5]],
    ['99B', [9, 5]],
    ['3C', [5, 8]],
    ['99C', [5, 19]],
    ['0D', [5, 4]],
    ['9D', [5, 0]],
    ['2E', [7, 0]],
    ['2F', [3, 0]],
    ['12G', [5, 11]],
    ['G', [5, 0]],
    ['3d', [2, 5]],
    ['65536;65536H', [9, 19]],
    [' 3;+4H', [2, 3]],
    ['!3;4H', [0, 3]],
  ])('ESC[%s', (seq, at) => {
    const b = make(`${E}[6;6H${E}[${seq}`, 20, 10);
    expect(cursor(b)).toEqual(at);
  });

  test('save and restore; a restore after shrinking is clamped to the screen', () => {
    const b = make(`${E}[21;5H${E}[s${E}[H${E}[u`, 20, 24);
    expect(cursor(b)).toEqual([20, 4]);
    b.resize(20, 10);
    b.write(`${E}[u`);
    expect(cursor(b)).toEqual([9, 4]);
  });

  test('a restore without a saved position does nothing', () => {
    expect(cursor(make(`${E}[2;3H${E}[u`))).toEqual([1, 2]);
  });
});

describe('erasing and editing', () => {
  // Four full rows and a blank fifth; the cursor is then put on row 1, column 4 ("o").
  const filled = 'abcdefghij' + 'klmnopqrst' + 'uvwxyz0123' + '456789ABCD';
  const all = ['abcdefghij', 'klmnopqrst', 'uvwxyz0123', '456789ABCD', ''];
  const withRow1 = (row: string) => [all[0], row, ...all.slice(2)];
  test.each([
    ['J', ['abcdefghij', 'klmn', '', '', '']],
    ['0J', ['abcdefghij', 'klmn', '', '', '']],
    ['1J', ['', '     pqrst', ...all.slice(2)]],
    ['5J', all],
    ['K', withRow1('klmn')],
    ['1K', withRow1('     pqrst')],
    ['2K', withRow1('')],
    ['3X', withRow1('klmn   rst')],
    ['99X', withRow1('klmn')],
    ['2P', withRow1('klmnqrst')],
    ['99P', withRow1('klmn')],
    ['2@', withRow1('klmn  opqr')],
    ['L', ['abcdefghij', '', 'klmnopqrst', 'uvwxyz0123', '456789ABCD']],
    ['99L', ['abcdefghij', '', '', '', '']],
    ['M', ['abcdefghij', 'uvwxyz0123', '456789ABCD', '', '']],
    ['2T', ['', '', 'abcdefghij', 'klmnopqrst', 'uvwxyz0123']],
    ['-1L', all],
  ])('ESC[%s', (seq, rows) => {
    const b = make(filled + `${E}[2;5H${E}[${seq}`, 10, 5);
    expect(screen(b)).toEqual(rows);
    expect(cursor(b)).toEqual([1, 4]);
  });

  test('S scrolls the top lines into the scrollback, keeping the cursor', () => {
    const b = make(`a\r\nb\r\nc${E}[2S`);
    expect(back(b)).toEqual(['a', 'b']);
    expect(screen(b)).toEqual(['c', '', '', '']);
    expect(cursor(b)).toEqual([2, 1]);
  });

  test('ESC[2J and ESC[3J empty the screen and the scrollback and home the cursor', () => {
    for (const seq of ['2J', '3J']) {
      const b = make(`1\r\n2\r\n3\r\n4\r\n5\r\n6${E}[${seq}`);
      expect(screen(b)).toEqual(['', '', '', '']);
      expect(b.scrollback.length).toBe(0);
      expect(cursor(b)).toEqual([0, 0]);
    }
  });

  test('erased cells take the default colours, not the pen', () => {
    const b = make(`${E}[41mab${E}[1G${E}[K`);
    expect(cellAt(b.lines[0], 0)).toMatchObject({ char: ' ', bg: null });
    b.write('c');
    expect(cellAt(b.lines[0], 0)).toMatchObject({ char: 'c', bg: '#cd3131' });
  });

  test('huge counts are clamped: nothing grows past the screen and the scrollback', () => {
    const b = new TerminalBuffer(80, 24, 100);
    b.write(`x${E}[999999999S${E}[99999@${E}[99999L${E}[99999M${E}[99999T${E}[99999X${E}[99999P`);
    expect(b.scrollback.length).toBe(100);
    expect(b.lines).toHaveLength(24);
    expect(b.lines.every((l) => l.length === 80 * 3)).toBe(true);
  });
});

describe('colours and styles', () => {
  const first = (seq: string) => cellAt(make(`${E}[${seq}mX`).lines[0], 0);
  test.each([
    ['31', { fg: '#cd3131', bg: null }],
    ['44', { bg: '#2472c8' }],
    ['95', { fg: '#d670d6' }],
    ['107', { bg: '#ffffff' }],
    ['38;5;196', { fg: 'rgb(255,0,0)' }],
    ['48;5;240', { bg: 'rgb(88,88,88)' }],
    ['38;5;232', { fg: 'rgb(8,8,8)' }],
    ['38;5;255', { fg: 'rgb(238,238,238)' }],
    ['38;5;3', { fg: '#e5e510' }],
    ['38;5;9', { fg: '#f14c4c' }],
    ['38;5;16', { fg: 'rgb(0,0,0)' }],
    ['38;5;231', { fg: 'rgb(255,255,255)' }],
    ['38;2;10;20;30', { fg: 'rgb(10,20,30)' }],
    ['48;2;300;-5;7', { bg: 'rgb(255,0,7)' }],
    ['31;38;5', { fg: null }],
    ['38;2;1;2', { fg: null }],
    ['1;3;4;2', { bold: true, italic: true, underline: true, dim: true }],
    ['1;2;22', { bold: false, dim: false }],
    ['3;23;4;24', { italic: false, underline: false }],
    ['31;44;39;49', { fg: null, bg: null }],
    ['1;31;0', { fg: null, bold: false }],
    ['38;5;196;1;48;2;1;2;3', { fg: 'rgb(255,0,0)', bold: true, bg: 'rgb(1,2,3)' }],
    ['5;7;8;9', { fg: null, bg: null, bold: false, italic: false, underline: false, dim: false }],
  ])('ESC[%sm', (seq, cell) => expect(first(seq)).toMatchObject(cell));

  test('the pen applies to the characters printed after it and to a wide character’s placeholder', () => {
    const b = make(`${E}[31mA${E}[0mB${E}[32m岚`);
    expect(cellAt(b.lines[0], 0).fg).toBe('#cd3131');
    expect(cellAt(b.lines[0], 1).fg).toBeNull();
    expect(cellAt(b.lines[0], 3)).toMatchObject({ fg: '#0dbc79', isPlaceholder: true });
  });
});

describe('sequences that change nothing', () => {
  test.each([
    ['private modes', `${E}[?25l${E}[?1049h${E}[?2004h`],
    ['an OSC ended by BEL', `${E}]0;title\x07`],
    ['an OSC ended by ESC \\', `${E}]8;;http://x${E}\\`],
    ['ESC 7 and ESC 8', `${E}7${E}8`],
    ['a character-set designation', `${E}(B${E})0`],
    ['keyboard-protocol sequences', `${E}[>4;2m${E}[?u${E}[>1u${E}[=5u`],
    ['unknown finals', `${E}[5n${E}[c${E}[18t${E}[1;24r${E}[0 q`],
  ])('%s', (_name, seq) => {
    const b = make(`${E}[2;3H${E}[s${E}[H` + seq);
    expect(screen(b)).toEqual(['', '', '', '']);
    expect(cursor(b)).toEqual([0, 0]);
    expect(b.sgr).toEqual({ fg: 0, bg: 0, flags: 0 });
  });

  test('an OSC string that never ends is given up after 64 Ki units', () => {
    const b = make(`${E}]` + 'x'.repeat(65536) + 'yz', 10, 2);
    expect(screen(b)[0]).toBe('z');
  });
});

describe('output cut into chunks', () => {
  const stream =
    `${E}[1;31mred${E}[0m 岚枢\r\n${E}]0;title\x07${E}(B${E}[38;5;196;48;2;1;2;3mX${E}[m` +
    `${E}[2;5H${E}[K😀ab\tc\x07${E}]8;;u${E}\\${E}[?25l${E}[3Aq${E}[12;40H${E}7${E}[2P\r\n` +
    `longer line that wraps around the screen more than once 一二三四五${E}[1J`;

  test('split at every offset, the same output gives the same screen', () => {
    const whole = snapshot(make(stream, 12, 5, 20));
    for (let k = 0; k <= stream.length; k++) {
      const b = new TerminalBuffer(12, 5, 20);
      b.write(stream.slice(0, k));
      b.write(stream.slice(k));
      expect(snapshot(b), `split at ${k}`).toEqual(whole);
    }
  });

  test('one unit at a time gives the same screen', () => {
    const b = new TerminalBuffer(12, 5, 20);
    for (const unit of stream.split('')) b.write(unit);
    expect(snapshot(b)).toEqual(snapshot(make(stream, 12, 5, 20)));
  });

  test('a colour cut between two writes still applies, and none of it is printed', () => {
    const b = make(`${E}[3`);
    b.write('1mA');
    expect(cellAt(b.lines[0], 0)).toMatchObject({ char: 'A', fg: '#cd3131' });
    expect(screen(b)[0]).toBe('A');
  });
});

describe('resizing', () => {
  test('shrinking with the cursor at the bottom moves the top lines into the scrollback', () => {
    const b = new TerminalBuffer(10, 24);
    for (let i = 0; i < 24; i++) b.write(`${i}` + (i < 23 ? '\r\n' : ''));
    b.resize(10, 10);
    expect(back(b)).toEqual(Array.from({ length: 14 }, (_, i) => `${i}`));
    expect(screen(b)[0]).toBe('14');
    expect(cursor(b)).toEqual([9, 2]);
  });

  test('shrinking drops blank lines below the cursor first, so the prompt stays in view', () => {
    const b = make('out\r\n$ ', 10, 24);
    b.resize(10, 10);
    expect(b.scrollback.length).toBe(0);
    expect(screen(b).slice(0, 2)).toEqual(['out', '$']);
    expect(cursor(b)).toEqual([1, 2]);
  });

  test('lines below the cursor that hold text are kept: the top lines go instead', () => {
    const b = make(`top${E}[4;1Hbottom${E}[1;2H`, 10, 4);
    b.resize(10, 2);
    expect(back(b)).toEqual(['top', '']);
    expect(screen(b)).toEqual(['', 'bottom']);
    expect(cursor(b)).toEqual([0, 1]);
  });

  test('width changes pad or cut the screen, not the scrollback; growing adds blank lines', () => {
    const b = make('0123456789abc\r\n\r\nxyz', 10, 3);
    b.resize(4, 5);
    expect(back(b)).toEqual(['0123456789']);
    expect(screen(b)).toEqual(['abc', '', 'xyz', '', '']);
    expect(b.lines.every((l) => l.length === 12)).toBe(true);
    expect(cursor(b)).toEqual([2, 3]);
  });

  test('the cursor stays inside the screen through any mix of output and resizes', () => {
    let seed = 7;
    const rand = (n: number) => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) % n;
    const pieces = ['x', '岚', '\r\n', '\n', '\t', '\b', `${E}[99C`, `${E}[99B`, `${E}[s`, `${E}[u`, `${E}[3L`, '😀'];
    const b = new TerminalBuffer(10, 5, 50);
    for (let i = 0; i < 3000; i++) {
      if (rand(20) === 0) b.resize(1 + rand(30), 1 + rand(12));
      else b.write(pieces[rand(pieces.length)]);
      expect(b.cursorRow).toBeLessThan(b.rows);
      expect(b.cursorCol).toBeLessThan(b.cols);
      expect(b.lines).toHaveLength(b.rows);
    }
  });
});

// The page's terminal decoder and screen buffer on mutated output, for a number of seconds (argument 1):
// no input throws, hangs or grows the buffer past its bounds; the cursor stays on the screen; and the same
// output cut into random chunks, with the same resizes between them, leaves the same screen as when it
// comes in the fewest pieces. A failing input is written to build/fuzz/artifacts and the run fails.
//   node fuzz/terminal_fuzz.mjs [seconds] [seed]
import { mkdirSync, writeFileSync } from 'node:fs';
import { register } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

register('../bench/lib/typescript-hooks.mjs', import.meta.url);
const here = dirname(fileURLToPath(import.meta.url));
const { TerminalBuffer } = await import('../frontend/terminal/TerminalBuffer.ts');
const { CELL_WORDS } = await import('../frontend/terminal/terminalCells.ts');

const seconds = Number(process.argv[2] ?? 60);
let seed = Number(process.argv[3] ?? 20240611) >>> 0;
const rand = (n) => {
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return (((t ^ (t >>> 14)) >>> 0) % n) >>> 0;
};
const pick = (list) => list[rand(list.length)];

const E = '\x1b';
// What shells and programs print: colours, cursor moves, erasing, titles, character sets, wide and astral
// characters, and sequences cut short or overlong.
const seeds = [
  `${E}[1;31mred${E}[0m 岚枢\r\n${E}]0;title\x07${E}(B${E}[38;5;196;48;2;1;2;3mX${E}[m`,
  `${E}[2;5H${E}[K😀ab\tc\x07${E}]8;;u${E}\\${E}[?25l${E}[3Aq${E}[12;40H${E}7${E}[2P\r\n`,
  `user@host:~/项目$ ls --color\r\n${E}[01;34msrc${E}[0m  ${E}[01;32mrun.sh${E}[0m  说明.md\r\n`,
  `${E}[H${E}[2J${E}[3J${E}[999;999H${E}[6n${E}[0K${E}[1K${E}[2K${E}[0J${E}[1J`,
  `${E}[5@${E}[3P${E}[2X${E}[4L${E}[4M${E}[S${E}[T${E}[10G${E}[5d${E}[s${E}[u${E}[r`,
  `${E}[99999999999999999999;-5;+3;;;${'1;'.repeat(40)}m${E}[?1049h${E}[>4;2m${E}[=1c`,
  `${E}]2;${'t'.repeat(200)}${E}\\${E}]52;c;${'QUJD'.repeat(50)}\x07${E}P1$r${E}\\`,
  `\ud83d\ude00\ud83d\udc4d\udc00\ud800x\u200b\u0301e\u3000全角　文字\uff01\ufffd`,
  `\b\b\b\t\t\t\x0b\x0c\r\x00\x05\x0e\x0f\x7f${E}${E}[${E}]`,
  `${E}[38;2;255;255;255;48;5;255;7;27;1;22;3;23;4;24;9;29;90;107m 颜色 ${E}[39;49m`,
];
const pieces = [
  E,
  `${E}[`,
  `${E}]`,
  `${E}(`,
  `${E}\\`,
  '\x07',
  '\r\n',
  '\n',
  '\r',
  '\t',
  '\b',
  ';',
  '?',
  '>',
  '9999999',
  '-',
  '岚',
  '😀',
  '\ud800',
  '\udc00',
  'm',
  'H',
  'J',
  'K',
  'A',
  'B',
  'C',
  'D',
  'L',
  'M',
  'P',
  '@',
  'X',
  'G',
];

function mutate(text) {
  const edits = 1 + rand(8);
  for (let e = 0; e < edits; e++) {
    const at = rand(text.length + 1);
    switch (rand(6)) {
      case 0:
        text = text.slice(0, at) + pick(pieces) + text.slice(at);
        break;
      case 1:
        text = text.slice(0, at) + text.slice(at + rand(20));
        break;
      case 2:
        text = text.slice(0, at) + String.fromCharCode(rand(0x10000)) + text.slice(at);
        break;
      case 3:
        text = text.slice(0, at) + pick(seeds).slice(rand(40), rand(200)) + text.slice(at);
        break;
      case 4:
        text = text.slice(0, at) + String(rand(1 << 30)) + text.slice(at);
        break;
      default:
        text =
          text.slice(0, at) +
          text
            .slice(rand(text.length + 1))
            .slice(0, rand(80))
            .repeat(1 + rand(4)) +
          text.slice(at);
    }
  }
  return text.length > 20000 ? text.slice(0, 20000) : text;
}

// One input: the output, the screen's first size and scrollback, and resizes at offsets of the output.
function makeInput() {
  let text = '';
  for (let n = 1 + rand(4); n > 0; n--) text += mutate(pick(seeds));
  const resizes = [];
  for (let n = rand(4); n > 0; n--)
    resizes.push({ at: rand(text.length + 1), cols: 1 + rand(160), rows: 1 + rand(50) });
  resizes.sort((a, b) => a.at - b.at);
  return { text, cols: 1 + rand(160), rows: 1 + rand(50), scrollback: rand(60), resizes };
}

function check(b, input, step) {
  const fail = (what) => {
    throw new Error(`${what} (${step})`);
  };
  if (b.lines.length !== b.rows) fail(`${b.lines.length} lines on a screen of ${b.rows} rows`);
  for (const line of b.lines) if (line.length !== b.cols * CELL_WORDS) fail('a line of another width than the screen');
  if (!(b.cursorRow >= 0 && b.cursorRow < b.rows)) fail(`cursor row ${b.cursorRow} of ${b.rows}`);
  if (!(b.cursorCol >= 0 && b.cursorCol < b.cols)) fail(`cursor column ${b.cursorCol} of ${b.cols}`);
  if (b.scrollback.length > input.scrollback)
    fail(`${b.scrollback.length} scrollback lines, at most ${input.scrollback}`);
}

function snapshot(b) {
  const lines = [];
  for (let i = 0; i < b.scrollback.length + b.rows; i++) lines.push(Array.from(b.lineAt(i)).join(','));
  return JSON.stringify({ lines, row: b.cursorRow, col: b.cursorCol, sgr: b.sgr, cols: b.cols, rows: b.rows });
}

// Feeds the output up to each resize in `cuts` pieces per stretch (1: whole).
function replay(input, cuts) {
  const b = new TerminalBuffer(input.cols, input.rows, input.scrollback);
  let from = 0;
  const stretches = [...input.resizes, { at: input.text.length }];
  for (const stretch of stretches) {
    let at = from;
    while (at < stretch.at) {
      const next = cuts === 1 ? stretch.at : Math.min(stretch.at, at + 1 + rand(cuts));
      b.write(input.text.slice(at, next));
      check(b, input, `after output up to ${next}`);
      at = next;
    }
    from = stretch.at;
    if (stretch.cols) {
      b.resize(stretch.cols, stretch.rows);
      check(b, input, `after the resize at ${stretch.at}`);
    }
  }
  return snapshot(b);
}

const deadline = Date.now() + seconds * 1000;
let runs = 0;
let units = 0;
while (Date.now() < deadline) {
  const input = makeInput();
  const started = Date.now();
  try {
    const whole = replay(input, 1);
    const cut = replay(input, 1 + rand(64));
    if (cut !== whole) throw new Error('the output cut into chunks left another screen');
    if (Date.now() - started > 5000) throw new Error(`one input took ${Date.now() - started} ms`);
  } catch (error) {
    const folder = join(here, '..', 'build', 'fuzz', 'artifacts');
    mkdirSync(folder, { recursive: true });
    const file = join(folder, `terminal-${Date.now()}.json`);
    writeFileSync(file, JSON.stringify(input));
    console.error(`terminal decoder fuzz: ${error.message}\n  input: ${file}`);
    process.exit(1);
  }
  runs++;
  units += input.text.length;
}
console.log(`terminal decoder fuzz: ${runs} inputs (${units} UTF-16 units) in ${seconds} s, no failure`);

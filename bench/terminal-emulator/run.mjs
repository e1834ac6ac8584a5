// Terminal emulator throughput: the page's TerminalBuffer against @xterm/headless on the same recorded output,
// in one run. The stream (coloured `ls`-like listings, long plain lines, CJK text, prompts with titles) is
// generated once from a fixed seed into build/bench-data and replayed as the native reader hands it to the
// page: chunks of at most 8192 bytes, decoded as UTF-8 with characters across chunk ends joined.
// Prints MB/s for both and the ratio.
//   node bench/terminal-emulator/run.mjs [megabytes]
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire, register } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

register('../lib/typescript-hooks.mjs', import.meta.url);
const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, '..', '..');
const { TerminalBuffer } = await import('../../frontend/terminal/TerminalBuffer.ts');
const { Terminal } = createRequire(import.meta.url)('@xterm/headless');

const megabytes = Number(process.argv[2] ?? 50);
const runs = Number(process.env.BENCH_RUNS ?? 5);
const COLS = 120;
const ROWS = 40;
const SCROLLBACK = 1000;
const CHUNK = 8192;

// A small seeded generator, so every run and every machine replays the same bytes.
function random(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function makeStream(bytes) {
  const rand = random(20240611);
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const E = '\x1b';
  const names = [
    'src',
    'build',
    'README.md',
    'main.vx',
    'Makefile',
    'node_modules',
    'run.sh',
    'test_data.json',
    '项目文档',
    '界面设计.vx',
    'a.out',
    'CMakeLists.txt',
    'package-lock.json',
    '基本库',
    'tools',
    'config.yaml',
  ];
  const colours = ['01;34', '01;32', '00', '01;36', '01;31', '38;5;208', '38;2;120;200;80'];
  const words = [
    'request',
    'handled',
    'in',
    'ms',
    'worker',
    'started',
    'cache',
    'miss',
    'for',
    'key',
    'GET',
    '/api/v1/items',
    'status=200',
    'bytes=5123',
    'retry',
    'connection',
    'reset',
    'by',
    'peer',
    'ok',
  ];
  const hanzi = '编译完成共个文件耗时秒无错误警告正在加载模块项目已保存终端窗口类方法变量如果循环结束返回数据';
  const sentence = () =>
    Array.from({ length: 8 + Math.floor(rand() * 30) }, () => hanzi[Math.floor(rand() * hanzi.length)]).join('');
  const blocks = [
    // `ls --color`: names in colours, separated by blanks.
    () => Array.from({ length: 6 }, () => `${E}[0m${E}[${pick(colours)}m${pick(names)}${E}[0m`).join('  ') + '\r\n',
    // `ls -l`
    () =>
      `-rw-r--r-- 1 dev dev ${String(Math.floor(rand() * 1e6)).padStart(8)} Jun ${1 + Math.floor(rand() * 28)} ` +
      `10:${String(Math.floor(rand() * 60)).padStart(2, '0')} ${E}[${pick(colours)}m${pick(names)}${E}[0m\r\n`,
    // a long log line that wraps
    () => Array.from({ length: 30 + Math.floor(rand() * 40) }, () => pick(words)).join(' ') + '\r\n',
    // CJK text with a coloured tag
    () => `${E}[32m[信息]${E}[0m ${sentence()}，${sentence()}。\r\n`,
    // a prompt: title, colours, erase to the end of the line
    () => `${E}]0;dev@host: ~/项目${E}\\${E}[1;32mdev@host${E}[0m:${E}[1;34m~/项目${E}[0m$ ${E}[K\r\n`,
  ];
  const weights = [0.3, 0.25, 0.22, 0.2, 0.03];
  const parts = [];
  let size = 0;
  while (size < bytes) {
    let r = rand();
    let i = 0;
    while (r > weights[i] && i < weights.length - 1) r -= weights[i++];
    const text = blocks[i]();
    parts.push(text);
    size += Buffer.byteLength(text);
  }
  return Buffer.from(parts.join('')).subarray(0, bytes);
}

function recordedStream() {
  const path = join(repo, 'build', 'bench-data', `terminal-stream-${megabytes}MB.bin`);
  if (!existsSync(path)) {
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, makeStream(Math.round(megabytes * 1e6)));
  }
  return readFileSync(path);
}

// The page receives text: each read of at most 8192 bytes, a character cut at the end carried to the next.
function chunks(bytes) {
  const decoder = new TextDecoder('utf-8');
  const out = [];
  for (let at = 0; at < bytes.length; at += CHUNK)
    out.push(decoder.decode(bytes.subarray(at, at + CHUNK), { stream: true }));
  return out;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Runs the contestants in turns, so that a busy moment of the machine falls on all of them alike; answers
// each one's median time in ms.
async function timeInTurns(contestants, texts) {
  const warmUp = texts.slice(0, Math.ceil(texts.length / 10));
  for (const feed of contestants) await feed(warmUp);
  const times = contestants.map(() => []);
  for (let i = 0; i < runs; i++) {
    for (const [k, feed] of contestants.entries()) {
      const start = performance.now();
      await feed(texts);
      times[k].push(performance.now() - start);
    }
  }
  return times.map(median);
}

const ours = async (texts) => {
  const buffer = new TerminalBuffer(COLS, ROWS, SCROLLBACK);
  for (const text of texts) buffer.write(text);
};

const xterm = () => new Terminal({ cols: COLS, rows: ROWS, scrollback: SCROLLBACK, allowProposedApi: true });
// The public API: writes are queued and parsed in time slices; the last callback marks the end.
const peerWrite = (texts) =>
  new Promise((resolve) => {
    const terminal = xterm();
    for (const text of texts) terminal.write(text);
    terminal.write('', () => {
      terminal.dispose();
      resolve();
    });
  });
// The same parser without the scheduling: the peer at its fastest.
const peerWriteSync = async (texts) => {
  const terminal = xterm();
  for (const text of texts) terminal._core.writeSync(text);
  terminal.dispose();
};

const bytes = recordedStream();
const texts = chunks(bytes);
const mb = bytes.length / 1e6;
const rate = (ms) => mb / (ms / 1000);

console.log(
  `terminal emulator: ${mb.toFixed(1)} MB of recorded output in ${texts.length} chunks, ${COLS}×${ROWS}, ` +
    `scrollback ${SCROLLBACK}, median of ${runs}`,
);
const [oursMs, peerMs, peerSyncMs] = await timeInTurns([ours, peerWrite, peerWriteSync], texts);
const row = (name, ms) =>
  console.log(`  ${name.padEnd(34)} ${rate(ms).toFixed(1).padStart(7)} MB/s  (${(ms / 1000).toFixed(2)} s)`);
row('TerminalBuffer.write', oursMs);
row('@xterm/headless write', peerMs);
row('@xterm/headless writeSync', peerSyncMs);
const best = Math.min(peerMs, peerSyncMs);
console.log(`  ratio against the faster peer form   ${(best / oursMs).toFixed(2)}×  (goal ≥ 1.5×)`);

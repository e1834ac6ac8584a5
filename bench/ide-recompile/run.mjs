// Single-file recompilation latency of the IDE service: a generated 20,000-line project (one file of
// 5,000 lines) is compiled once; then a one-character edit in the big file (didChangeSourceIncremental)
// and a lint of that file (lintFile) are repeated, in the module with a turn of the event loop before
// each edit as between the page's messages. Three edits, each on a fresh service: a digit typed over
// another in a field's initial value and inside a method body, and a digit typed into (and deleted
// from) a method body of the file's first class, which moves everything after it. Prints p50 and p95 natively and in the WebAssembly module
// under node, from the same run, after the same untimed warm-up edits; the module's goal is p95 at
// most 8 ms.
//   node bench/ide-recompile/run.mjs [rounds]   (default 60)
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { build, loadModule, stdlibFiles } from '../../libvoxc/bind/module.mjs';
import { classText } from '../lib/account_class.mjs';
import { betweenMessages, ideServiceOver } from '../lib/ide_service.mjs';

const rounds = Number(process.argv[2] ?? 60);
const warmups = 5;
const projectLines = 20000,
  bigLines = 5000;

// A file of at most `lines` lines, as many classes as fit.
function fileText(index, lines) {
  let text = `包名 基准.模块${index}\n\n`;
  const classLines = classText('甲').split('\n').length;
  for (let k = 0; text.split('\n').length - 1 + classLines <= lines; ++k) text += classText(`账户${index}_${k}`) + '\n';
  return text;
}

// The big file first: the native program edits the first file it is given.
const files = {};
files['基准/模块0.vx'] = fileText(0, bigLines);
let lines = files['基准/模块0.vx'].split('\n').length - 1;
for (let index = 1; projectLines - lines >= 60; ++index) {
  const text = fileText(index, Math.min(1000, projectLines - lines));
  files[`基准/模块${index}.vx`] = text;
  lines += text.split('\n').length - 1;
}
const bigPath = '基准/模块0.vx';
const library = stdlibFiles();
const paths = [...Object.keys(files), ...Object.keys(library)];
Object.assign(files, library);

// The edits: the final "0" of the first line holding the marker, by code-point column.
const bigLinesList = files[bigPath].split('\n');
function editAt(marker) {
  const line = bigLinesList.findIndex((l) => l.includes(marker));
  return { line, column: [...bigLinesList[line]].length - 1 };
}
const edits = [
  { name: "a field's initial value", mode: 'replace', ...editAt('次数 : 整数 = 0') },
  { name: 'a number in a method body', mode: 'replace', ...editAt('变量 和 = 0') },
  { name: 'a method body, typed and deleted', mode: 'type', ...editAt('变量 和 = 0') },
];

// Native: the program edits the first file it is given.
const root = mkdtempSync(join(tmpdir(), 'ide-recompile-'));
for (const [path, text] of Object.entries(files)) {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), text);
}
function measureNative(edit) {
  const native = spawnSync(
    join(build, 'native', 'bench', 'ide-recompile', 'ide_recompile_native'),
    [String(warmups), String(rounds), String(edit.line), String(edit.column), edit.mode, root, ...paths],
    { encoding: 'utf8', stdio: ['ignore', 'ignore', 'pipe'], maxBuffer: 1 << 26 },
  );
  if (native.status !== 0) throw new Error(`ide_recompile_native failed: ${native.stderr}`);
  const [p50, p95, compileMs, diagnostics] = native.stderr.trim().split('\n').pop().split(' ').map(Number);
  return { p50, p95, compileMs, diagnostics };
}

// WebAssembly, as the page calls it.
const M = await loadModule({ print: () => {}, printErr: () => {} });
async function measureModule(edit) {
  const { service, list, dispose } = ideServiceOver(M, files, paths);
  let start = performance.now();
  service.compileSources(list);
  const compileMs = performance.now() - start;

  const uri = M.Uri.fromString('file:///' + bigPath);
  const change = new M.TextChange();
  const range = new M.Range();
  const from = new M.Position(),
    to = new M.Position();
  from.line = to.line = edit.line;
  from.column = edit.column;
  to.column = edit.column + 1;
  range.start = from;
  range.end = to;
  change.range = range;
  const times = [];
  let diagnostics = 0;
  for (let i = 0; i < warmups + rounds; ++i) {
    await betweenMessages();
    if (edit.mode === 'replace') {
      change.newText = i % 2 ? '0' : '1';
    } else {
      to.column = i % 2 ? edit.column + 1 : edit.column;
      range.end = to;
      change.range = range;
      change.newText = i % 2 ? '' : '1';
    }
    start = performance.now();
    service.didChangeSourceIncremental(uri, change);
    const result = service.lintFile(uri);
    if (i >= warmups) times.push(performance.now() - start);
    diagnostics = result.diagnostics.size();
    result.diagnostics.delete();
    result.delete();
  }
  for (const handle of [change, range, from, to, uri]) handle.delete();
  dispose();
  return { p50: percentile(times, 0.5), p95: percentile(times, 0.95), compileMs, diagnostics };
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))];
}
const allLines = paths.reduce((n, p) => n + files[p].split('\n').length - 1, 0);

console.log(
  `project: ${lines} generated lines in ${paths.length - Object.keys(library).length} files (the edited one ${files[bigPath].split('\n').length - 1} lines) + the standard library = ${allLines} lines; ${warmups} untimed and ${rounds} timed edits, each followed by a lint of the edited file`,
);
let worst = 0;
try {
  for (const edit of edits) {
    const native = measureNative(edit);
    const wasm = await measureModule(edit);
    worst = Math.max(worst, wasm.p95);
    console.log(`edit: ${edit.name} (line ${edit.line + 1}):`);
    console.log(
      `  native:      p50 ${native.p50.toFixed(2)} ms, p95 ${native.p95.toFixed(2)} ms (full compile ${native.compileMs.toFixed(0)} ms, ${native.diagnostics} diagnostics in the file)`,
    );
    console.log(
      `  WebAssembly: p50 ${wasm.p50.toFixed(2)} ms, p95 ${wasm.p95.toFixed(2)} ms (full compile ${wasm.compileMs.toFixed(0)} ms, ${wasm.diagnostics} diagnostics in the file)`,
    );
  }
} finally {
  rmSync(root, { recursive: true, force: true });
}
console.log(
  `goal: one-file recompile p95 <= 8 ms in the module (the slower edit): ${worst.toFixed(2)} ms  ${worst <= 8 ? 'met' : 'NOT met'}`,
);

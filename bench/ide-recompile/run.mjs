// Single-file recompilation latency of the IDE service: a generated 20,000-line project (one file of
// 5,000 lines) is compiled once; then a one-character edit in the big file (didChangeSourceIncremental)
// and a lint of that file (lintFile) are repeated, in the module with a turn of the event loop before
// each edit as between the page's messages. Prints p50 and p95 natively and in the WebAssembly module
// under node, from the same run; the module's goal is p95 at most 8 ms.
//   node bench/ide-recompile/run.mjs [rounds]   (default 60)
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { build, loadModule, stdlibFiles } from '../../libvoxc/bind/module.mjs';
import { classText } from '../lib/account_class.mjs';
import { betweenMessages, ideServiceOver } from '../lib/ide_service.mjs';

const rounds = Number(process.argv[2] ?? 60);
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

// The edit: the "0" of the first "次数 : 整数 = 0", by code-point column.
const bigLinesList = files[bigPath].split('\n');
const editLine = bigLinesList.findIndex((l) => l.includes('次数 : 整数 = 0'));
const editColumn = [...bigLinesList[editLine]].length - 1;

// Native.
const root = mkdtempSync(join(tmpdir(), 'ide-recompile-'));
for (const [path, text] of Object.entries(files)) {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), text);
}
const native = spawnSync(
  join(build, 'native', 'bench', 'ide-recompile', 'ide_recompile_native'),
  [String(rounds), String(editLine), String(editColumn), root, ...paths],
  { encoding: 'utf8', stdio: ['ignore', 'ignore', 'pipe'], maxBuffer: 1 << 26 },
);
rmSync(root, { recursive: true, force: true });
if (native.status !== 0) throw new Error(`ide_recompile_native failed: ${native.stderr}`);
const [nativeP50, nativeP95, nativeCompileMs, nativeDiagnostics] = native.stderr
  .trim()
  .split('\n')
  .pop()
  .split(' ')
  .map(Number);

// WebAssembly, as the page calls it.
const M = await loadModule({ print: () => {}, printErr: () => {} });
const { service, list, dispose } = ideServiceOver(M, files, paths);
let start = performance.now();
service.compileSources(list);
const wasmCompileMs = performance.now() - start;

const uri = M.Uri.fromString('file:///' + bigPath);
const change = new M.TextChange();
const range = new M.Range();
const from = new M.Position(),
  to = new M.Position();
from.line = to.line = editLine;
from.column = editColumn;
to.column = editColumn + 1;
range.start = from;
range.end = to;
change.range = range;
const times = [];
let wasmDiagnostics = 0;
for (let i = 0; i < rounds; ++i) {
  await betweenMessages();
  change.newText = i % 2 ? '0' : '1';
  start = performance.now();
  service.didChangeSourceIncremental(uri, change);
  const result = service.lintFile(uri);
  times.push(performance.now() - start);
  wasmDiagnostics = result.diagnostics.size();
  result.diagnostics.delete();
  result.delete();
}
for (const handle of [change, range, from, to, uri]) handle.delete();
dispose();

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))];
}
const wasmP50 = percentile(times, 0.5),
  wasmP95 = percentile(times, 0.95);
const allLines = paths.reduce((n, p) => n + files[p].split('\n').length - 1, 0);

console.log(
  `project: ${lines} generated lines in ${paths.length - Object.keys(library).length} files (the edited one ${files[bigPath].split('\n').length - 1} lines) + the standard library = ${allLines} lines; ${rounds} edits, each followed by a lint of the edited file`,
);
console.log(
  `native:      p50 ${nativeP50.toFixed(2)} ms, p95 ${nativeP95.toFixed(2)} ms (full compile ${nativeCompileMs.toFixed(0)} ms, ${nativeDiagnostics} diagnostics in the file)`,
);
console.log(
  `WebAssembly: p50 ${wasmP50.toFixed(2)} ms, p95 ${wasmP95.toFixed(2)} ms (full compile ${wasmCompileMs.toFixed(0)} ms, ${wasmDiagnostics} diagnostics in the file)`,
);
console.log(
  `goal: one-file recompile p95 <= 8 ms in the module: ${wasmP95.toFixed(2)} ms  ${wasmP95 <= 8 ? 'met' : 'NOT met'}`,
);

// Full check (parse, enter, attribution) of a generated 20,000-line project against the standard
// library, natively and by the WebAssembly module in node, in one run. Prints lines per second and peak
// memory for both; the module's goal is the whole project checked in at most half a second.
//   node bench/check/run.mjs [lines]   (default 20000)
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { build, loadModule } from '../../libvoxc/bind/module.mjs';
import { accountProject } from '../lib/account_class.mjs';
import { ideServiceOver } from '../lib/ide_service.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const targetLines = Number(process.argv[2] ?? 20000);
const runs = Number(process.env.BENCH_RUNS ?? 5);

const files = {};
const library = join(here, '..', '..', 'tests', 'fixtures', '基本库');
for (const name of readdirSync(library)
  .filter((n) => n.endsWith('.vx'))
  .sort())
  files[`基本库/${name}`] = readFileSync(join(library, name), 'utf8');
const generated = accountProject(targetLines);
Object.assign(files, generated.files);
const projectLines = generated.lines;
const paths = Object.keys(files);
const allLines = Object.values(files).reduce((n, t) => n + t.split('\n').length - 1, 0);

// Native.
const root = mkdtempSync(join(tmpdir(), 'check-'));
for (const [path, text] of Object.entries(files)) {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), text);
}
const native = spawnSync(join(build, 'native', 'bench', 'check', 'check_native'), [String(runs), root, ...paths], {
  encoding: 'utf8',
  stdio: ['ignore', 'ignore', 'pipe'],
  maxBuffer: 1 << 26,
});
rmSync(root, { recursive: true, force: true });
if (native.status !== 0) throw new Error(`check_native failed: ${native.stderr}`);
const [nativeMs, nativeDiagnostics, nativeRssKiB] = native.stderr.trim().split(' ').map(Number);

// WebAssembly, as the page calls it.
const M = await loadModule({ print: () => {}, printErr: () => {} });
// Times the compile alone; the lint of the whole project afterwards only counts the findings.
function checkOnce(countFindings) {
  const { service, list, dispose } = ideServiceOver(M, files, paths);
  const start = performance.now();
  service.compileSources(list);
  const ms = performance.now() - start;
  let diagnostics = 0;
  if (countFindings) {
    const all = service.lintAll();
    diagnostics = all.diagnostics.size();
    all.diagnostics.delete();
    all.delete();
  }
  dispose();
  return { ms, diagnostics };
}
// Whether the module's compile runs enter and attribution: a type error must be found.
function moduleAttributes() {
  const saved = { ...files };
  for (const k of Object.keys(files)) if (!k.startsWith('基本库/')) delete files[k];
  files['探测/错误.vx'] = '包名 探测\n类 甲\n\t方法 乙()\n\t\t变量 丙 : 整数 = "一"\n\t结束 方法\n结束 类\n';
  const probePaths = paths.splice(0, paths.length, ...Object.keys(files));
  const found = checkOnce(true).diagnostics > 0;
  paths.splice(0, paths.length, ...probePaths);
  for (const k of Object.keys(files)) delete files[k];
  Object.assign(files, saved);
  return found;
}
const attributes = moduleAttributes();
const times = [];
for (let i = 0; i < runs; ++i) times.push(checkOnce(false).ms);
const wasmDiagnostics = checkOnce(true).diagnostics;
times.sort((a, b) => a - b);
const wasmMs = times[Math.floor(times.length / 2)];
const heapMiB = M.HEAPU8.length / (1 << 20);

console.log(
  `project: ${projectLines} generated lines + the standard library = ${allLines} lines in ${paths.length} files; median of ${runs} checks`,
);
console.log(
  `native:      ${(allLines / (nativeMs / 1000)).toFixed(0)} lines/s (${nativeMs.toFixed(1)} ms), peak memory ${(nativeRssKiB / 1024).toFixed(1)} MiB, ${nativeDiagnostics} diagnostics`,
);
console.log(
  `WebAssembly: ${(allLines / (wasmMs / 1000)).toFixed(0)} lines/s (${wasmMs.toFixed(1)} ms), peak module memory ${heapMiB.toFixed(1)} MiB, node rss ${(process.memoryUsage().rss / (1 << 20)).toFixed(1)} MiB, ${wasmDiagnostics} diagnostics`,
);
if (!attributes)
  console.log("note: this module's compile does not run enter and attribution yet, so its figure covers parsing only");
console.log(
  `goal: check of 20k lines <= 0.5 s in the module: ${(wasmMs / 1000).toFixed(2)} s  ${wasmMs <= 500 ? 'met' : 'NOT met'}`,
);

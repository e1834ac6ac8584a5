// Lint speed of the compiler module: the same corpus (the standard library, and the fixtures each also
// with errors put in) linted natively and by the WebAssembly module in node, in one run. A pass is a fresh
// IDE service that compiles every file and then lints each one. Prints the median time of a pass for both
// and the ratio.
//   node bench/wasm-lint/run.mjs [copies]   (copies of the corpus under other names, default 4)
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { build, corpusWithErrors, loadModule, stdlibFiles } from '../../libvoxc/bind/module.mjs';
import { ideServiceOver } from '../lib/ide_service.mjs';

const copies = Number(process.argv[2] ?? 4);
const runs = Number(process.env.BENCH_RUNS ?? 15);
// Passes before the timed ones, on both sides: node's engine optimises the module's hot code only after a while.
const warmups = Number(process.env.BENCH_WARMUPS ?? 5);

// With the standard library, as a project has it: without it every compile stops at its first fatal error.
const files = stdlibFiles();
for (let copy = 0; copy < copies; ++copy)
  for (const [path, text] of Object.entries(corpusWithErrors()))
    files[path.replace('corpus/', `corpus${copy}/`)] = text;
const paths = Object.keys(files);
const bytes = Object.values(files).reduce((sum, text) => sum + Buffer.byteLength(text), 0);

// Native.
const root = mkdtempSync(join(tmpdir(), 'wasm-lint-'));
for (const [path, text] of Object.entries(files)) {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), text);
}
// Its figure comes on standard error; standard output carries the module's trace lines.
const native = spawnSync(
  join(build, 'native', 'bench', 'wasm-lint', 'wasm_lint_native'),
  [String(runs), String(warmups), root, ...paths],
  {
    encoding: 'utf8',
    stdio: ['ignore', 'ignore', 'pipe'],
  },
);
rmSync(root, { recursive: true, force: true });
if (native.status !== 0) throw new Error(`wasm_lint_native failed: ${native.stderr}`);
// Diagnostics printed on the way come first; the figures are the last line.
const [nativeMs, nativeJson] = native.stderr.trim().split('\n').pop().split(' ').map(Number);

// WebAssembly, as the page calls it; trace lines go to a print hook that drops them.
const M = await loadModule({ print: () => {}, printErr: () => {} });
function lintPass() {
  const { service, list, dispose } = ideServiceOver(M, files, paths);
  service.compileSources(list);
  let json = 0;
  for (const path of paths) {
    const uri = M.Uri.fromString('file:///' + path);
    const result = service.lintFile(uri);
    json += Buffer.byteLength(result.toJson());
    result.delete();
    uri.delete();
  }
  dispose();
  return json;
}
let wasmJson = 0;
for (let i = 0; i < warmups; ++i) wasmJson = lintPass();
const times = [];
for (let i = 0; i < runs; ++i) {
  const start = performance.now();
  wasmJson = lintPass();
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
const wasmMs = times[Math.floor(times.length / 2)];

if (wasmJson !== nativeJson) console.log(`warning: JSON sizes differ (native ${nativeJson}, wasm ${wasmJson})`);
console.log(
  `corpus: ${paths.length} files, ${(bytes / 1024).toFixed(1)} KiB; median of ${runs} passes after ${warmups} to warm up`,
);
console.log(`native:      ${nativeMs.toFixed(2)} ms per pass`);
console.log(`WebAssembly: ${wasmMs.toFixed(2)} ms per pass (node ${process.versions.node})`);
console.log(`ratio:       ${(wasmMs / nativeMs).toFixed(2)}x (WebAssembly / native)`);

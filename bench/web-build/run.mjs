// A whole build to the web target: a generated 20,000-line project (every class marked for output, and a
// start page) compiled natively by build/voxc and in the WebAssembly module under node, each from the
// same sources; prints the time and lines per second of both. The goal: under 1 s natively.
//   node bench/web-build/run.mjs [rounds]   (default 3; the best round counts)
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { build, loadModule, stdlibFiles } from '../../libvoxc/bind/module.mjs';
import { classText } from '../lib/account_class.mjs';

const rounds = Number(process.argv[2] ?? 3);
const projectLines = 20000;

const files = { '基准/启动页.vx': '包名 基准\n类 启动页 : 网页\n结束 类\n' };
let lines = 0;
for (let index = 0; lines < projectLines; ++index) {
  let text = `包名 基准.模块${index}\n\n`;
  for (let k = 0; k < 20 && lines + text.split('\n').length < projectLines; ++k)
    text += '@强制输出\n' + classText(`账户${index}_${k}`) + '\n';
  files[`基准/模块${index}.vx`] = text;
  lines += text.split('\n').length - 1;
}
const sources = { ...files, ...stdlibFiles() };

// Native: the driver, process start and file reads included.
const root = mkdtempSync(join(tmpdir(), 'web-build-'));
for (const [path, text] of Object.entries(sources)) {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), text);
}
let nativeMs = Infinity;
let modules = 0;
for (let i = 0; i < rounds; ++i) {
  const out = join(root, `out${i}`);
  const start = performance.now();
  const run = spawnSync(join(build, 'voxc'), ['--platform', 'html', '--output', out, '--package', '基准', root], {
    encoding: 'utf8',
    maxBuffer: 1 << 28,
  });
  const ms = performance.now() - start;
  if (run.status !== 0) throw new Error(`voxc failed: ${run.stdout.slice(-2000)}`);
  nativeMs = Math.min(nativeMs, ms);
  modules = readdirSync(join(out, 'src')).filter((name) => name.endsWith('.js')).length;
}
rmSync(root, { recursive: true, force: true });

// WebAssembly: the bound compiler over the module's file system.
const M = await loadModule({ print: () => {}, printErr: () => {} });
const paths = [];
for (const [path, text] of Object.entries(sources)) {
  const full = `/bench/${path}`;
  M.FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
  M.FS.writeFile(full, text);
  paths.push(full);
}
let wasmMs = Infinity;
for (let i = 0; i < rounds; ++i) {
  const options = new M.Options();
  options.platform = M.TargetPlatform.HTML;
  options.outputDir = `/bench/out${i}`;
  options.packageName = '基准';
  const context = new M.Context(options);
  const compiler = new M.Compiler(context);
  compiler.setDiagnosticHandler({});
  const start = performance.now();
  const ok = compiler.compileFiles(paths);
  wasmMs = Math.min(wasmMs, performance.now() - start);
  if (!ok) throw new Error('the module build failed');
  for (const handle of [compiler, context, options]) handle.delete();
}

const perSecond = (ms) => Math.round((lines / ms) * 1000);
console.log(`web build of ${lines} lines (${modules} modules), best of ${rounds}:`);
console.log(`  native build/voxc: ${nativeMs.toFixed(0)} ms, ${perSecond(nativeMs)} lines/s`);
console.log(`  WebAssembly module (node): ${wasmMs.toFixed(0)} ms, ${perSecond(wasmMs)} lines/s`);
console.log(`  goal: under 1000 ms natively — ${nativeMs < 1000 ? 'met' : 'not met'}`);

// Completion latency at 50 positions of a 5,000-line file inside a 20,000-line project, natively (the
// peer) and by the WebAssembly module in node, in one run. Each request recompiles the file of its
// cursor, as the page's requests do; lint requests on the same file give the recompilation's share.
// In the module the event loop has a turn before each request, as between the page's messages. The
// module's goal is p95 under 15 ms.
//   node bench/completion/run.mjs [project lines] [file lines]   (default 20000 5000)
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { build, loadModule } from '../../libvoxc/bind/module.mjs';
import { classText } from '../lib/account_class.mjs';
import { betweenMessages, ideServiceOver } from '../lib/ide_service.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const projectTarget = Number(process.argv[2] ?? 20000);
const fileTarget = Number(process.argv[3] ?? 5000);
const positionCount = 50;

function moduleText(file, lines) {
  let text = `包名 基准.模块${file}\n\n`;
  for (let k = 0; text.split('\n').length < lines; ++k) text += classText(`账户${file}_${k}`) + '\n';
  return text;
}

const files = {};
const library = join(here, '..', '..', 'tests', 'fixtures', '基本库');
for (const name of readdirSync(library)
  .filter((n) => n.endsWith('.vx'))
  .sort())
  files[`基本库/${name}`] = readFileSync(join(library, name), 'utf8');
const target = '基准/目标.vx';
files[target] = moduleText('目标', fileTarget);
let projectLines = files[target].split('\n').length - 1;
for (let file = 0; projectLines < projectTarget; ++file) {
  const text = moduleText(file, Math.min(5000, projectTarget - projectLines));
  files[`基准/模块${file}.vx`] = text;
  projectLines += text.split('\n').length - 1;
}
const paths = Object.keys(files);

// Cursors spread over the file, on four kinds of place: a member's name, a local's, an array's length
// and a member after a dot.
const candidates = [];
files[target].split('\n').forEach((line, index) => {
  if (line === '\t\t余额 = 余额 + 金额') candidates.push([index, 3]);
  else if (line === '\t\t\t\t和 = 和 + i * 2') candidates.push([index, 9]);
  else if (line === '\t\t\t\t返回 数组.长度 + 乙') candidates.push([index, 11]);
  else if (line.startsWith('\t\t记录.添加(')) candidates.push([index, 6]);
});
const positions = [];
for (let i = 0; i < positionCount; ++i) positions.push(candidates[Math.floor((i * candidates.length) / positionCount)]);

function percentile(times, p) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.round(p * (sorted.length - 1)))];
}

// Native.
const root = mkdtempSync(join(tmpdir(), 'completion-'));
for (const [path, text] of Object.entries(files)) {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), text);
}
const native = spawnSync(
  join(build, 'native', 'bench', 'completion', 'completion_native'),
  [root, target, positions.map(([l, c]) => `${l}:${c}`).join(','), ...paths],
  { encoding: 'utf8', stdio: ['ignore', 'ignore', 'pipe'], maxBuffer: 1 << 26 },
);
rmSync(root, { recursive: true, force: true });
if (native.status !== 0) throw new Error(`completion_native failed: ${native.stderr}`);
const [nativeP50, nativeP95, nativeRecompileP50, nativeRecompileP95, nativeItems] = native.stderr
  .trim()
  .split(' ')
  .map(Number);

// WebAssembly, as the page calls it.
const M = await loadModule({ print: () => {}, printErr: () => {} });
const { service, list, dispose } = ideServiceOver(M, files, paths);
service.compileSources(list);
const uri = M.Uri.fromString('file:///' + target);
const completion = [];
const recompile = [];
let wasmItems = 0;
for (const [line, column] of positions) {
  await betweenMessages();
  const params = new M.CompletionParams();
  params.uri = uri;
  const position = new M.Position();
  position.line = line;
  position.column = column;
  params.position = position;
  let start = performance.now();
  const result = service.complete(params);
  completion.push(performance.now() - start);
  const items = result.items;
  wasmItems += items.size();
  items.delete();
  start = performance.now();
  const lint = service.lintFile(uri);
  recompile.push(performance.now() - start);
  for (const handle of [lint, result, position, params]) handle.delete();
}
uri.delete();
dispose();

const wasmP95 = percentile(completion, 0.95);
console.log(
  `project: ${projectLines} lines + the standard library in ${paths.length} files; ${positions.length} completions in a ${files[target].split('\n').length - 1}-line file`,
);
console.log(
  `native:      completion p50 ${nativeP50.toFixed(2)} ms, p95 ${nativeP95.toFixed(2)} ms (recompiling the file alone: p50 ${nativeRecompileP50.toFixed(2)} ms, p95 ${nativeRecompileP95.toFixed(2)} ms), ${nativeItems} items`,
);
console.log(
  `WebAssembly: completion p50 ${percentile(completion, 0.5).toFixed(2)} ms, p95 ${wasmP95.toFixed(2)} ms (recompiling the file alone: p50 ${percentile(recompile, 0.5).toFixed(2)} ms, p95 ${percentile(recompile, 0.95).toFixed(2)} ms), ${wasmItems} items`,
);
console.log(`goal (WebAssembly p95 under 15 ms): ${wasmP95 < 15 ? 'met' : 'not met'}`);

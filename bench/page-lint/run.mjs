// Diagnostics of a generated 20,000-line project through the page's compiler worker in Chromium: the time from opening the project in the worker (its sources and the
// standard library sent over) to the first complete diagnostics (the answer of lintAll), and the re-lint of one
// file after an edit (the whole new text, then lintFile; and the typed stretch alone, as the editor sends it, then
// lintFile), p50 and p95 of 30. The peer is the same module driven
// directly under node, without the worker and its messages, in the same run. The page's worker warms the module up
// on a small program once it is loaded, as the page has it do while the splash shows. Goals: first diagnostics at
// most twice the module's in node plus the module's load, re-lint p95 at most three times node's and under 16 ms.
//   node bench/page-lint/run.mjs [rounds]   (default 30)
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

import { loadModule, stdlibFiles } from '../../libvoxc/bind/module.mjs';
import { accountProject } from '../lib/account_class.mjs';
import { betweenMessages, ideServiceOver } from '../lib/ide_service.mjs';
import { CHROMIUM_ARGS, DIST } from '../../tests/e2e/lib/browser.mjs';

const rounds = Number(process.argv[2] ?? 30);
const targetLines = 20000;

const { files: userFiles, lines: projectLines } = accountProject(targetLines);
const library = stdlibFiles();
const edited = '基准/模块0.vx';
// The edit flips one initial value back and forth, so every round changes the text.
const editedText = (round) => userFiles[edited].replace('次数 : 整数 = 0', `次数 : 整数 = ${round % 2}`);
// The same edit as the editor sends it: the one character replaced (0-based line and column in code points).
const flipped = (() => {
  const text = userFiles[edited];
  const at = text.indexOf('次数 : 整数 = 0') + '次数 : 整数 = '.length;
  const before = text.slice(0, at);
  const line = before.split('\n').length - 1;
  const col = [...before.slice(before.lastIndexOf('\n') + 1)].length;
  return (round) => ({ startLine: line, startCol: col, endLine: line, endCol: col + 1, newText: `${round % 2}` });
})();
const inputs = (files) => Object.entries(files).map(([relativePath, content]) => ({ relativePath, content }));
const config = { packageName: '基准', platform: 'html', debug: true };

const percentile = (list, p) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
};
const ms = (v) => `${v.toFixed(1)} ms`;

// The page: the built compiler worker, started as the page starts it, in a bench page on the same origin as
// the built page's files. Chromium runs without a debugger attached (a debugger makes every console line of
// the module's trace costly), so the page reports its figures by a POST.
function benchPage() {
  return `<!doctype html><meta charset="utf-8"><script type="module">
const { workerScript, config, user, stdlib, edited, texts, stretches } = await (await fetch('/__bench__/project.json')).json();
const worker = new Worker('/assets/' + workerScript, { type: 'module' });
const failed = new Promise((_, reject) =>
  worker.addEventListener('error', (e) => reject(new Error('the worker failed: ' + (e.message || e.type)))),
);
let next = 0;
const ask = (method, ...args) =>
  Promise.race([
    failed,
    new Promise((resolve, reject) => {
      const id = ++next;
      const on = (e) => {
        if (e.data.id !== id) return;
        worker.removeEventListener('message', on);
        if ('error' in e.data) reject(new Error(e.data.error));
        else resolve(e.data.result);
      };
      worker.addEventListener('message', on);
      worker.postMessage({ id, method, args });
    }),
  ]);
const report = (body) => fetch('/__bench__/result', { method: 'POST', body: JSON.stringify(body) });
try {
  let start = performance.now();
  if ((await ask('init')) !== true) throw new Error('the worker did not load the module');
  const initMs = performance.now() - start;
  // As the page has it do once the splash has the module; the project opens after it, as after the splash.
  start = performance.now();
  if ((await ask('warmUp')) !== true) throw new Error('the worker did not warm the module up');
  const warmMs = performance.now() - start;
  start = performance.now();
  await ask('openProject', config, user, stdlib);
  const diagnostics = await ask('lintAll');
  const firstMs = performance.now() - start;
  const relint = [];
  for (const text of texts) {
    start = performance.now();
    worker.postMessage({ id: ++next, method: 'didChangeSource', args: [edited, text] });
    await ask('lintFile', edited);
    relint.push(performance.now() - start);
  }
  const typed = [];
  for (const { startLine, startCol, endLine, endCol, newText } of stretches) {
    start = performance.now();
    worker.postMessage({
      id: ++next,
      method: 'didChangeSourceIncremental',
      args: [edited, startLine, startCol, endLine, endCol, newText],
    });
    await ask('lintFile', edited);
    typed.push(performance.now() - start);
  }
  // Opened again: the engine has compiled the module's code by now.
  start = performance.now();
  await ask('openProject', config, user, stdlib);
  await ask('lintAll');
  const againMs = performance.now() - start;
  await report({ initMs, warmMs, firstMs, againMs, diagnostics: diagnostics.length, relint, typed });
} catch (e) {
  await report({ error: String(e) });
}
</script>`;
}

const TYPES = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.html': 'text/html; charset=utf-8' };

async function inThePage() {
  const workerScript = readdirSync(join(DIST, 'assets')).find((n) => /^compilerWorker-.*\.js$/.test(n));
  if (!workerScript) throw new Error('build/dist has no compiler worker: build with make build');
  const project = JSON.stringify({
    workerScript,
    config,
    user: inputs(userFiles),
    stdlib: inputs(library),
    edited,
    texts: Array.from({ length: rounds }, (_, i) => editedText(i + 1)),
    stretches: Array.from({ length: rounds }, (_, i) => flipped(rounds + i + 1)),
  });
  let answer;
  const answered = new Promise((resolve) => (answer = resolve));
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path === '/__bench__/result') {
      let body = '';
      req.on('data', (d) => (body += d));
      req.on('end', () => (res.end(), answer(JSON.parse(body))));
      return;
    }
    let body;
    let type = 'text/html; charset=utf-8';
    if (path === '/__bench__.html') body = benchPage();
    else if (path === '/__bench__/project.json') [body, type] = [project, 'application/json'];
    else {
      const file = normalize(join(DIST, path));
      if (!file.startsWith(DIST + '/') || !existsSync(file)) return res.writeHead(404).end();
      body = readFileSync(file);
      type = TYPES[extname(file)] ?? 'text/plain; charset=utf-8';
    }
    res.writeHead(200, { 'content-type': type }).end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const profile = mkdtempSync(join(tmpdir(), 'page-lint-chromium-'));
  const chromium = spawn(
    '/usr/bin/chromium',
    [
      ...CHROMIUM_ARGS,
      // As a window in front: a headless page would otherwise count as hidden and run at low priority.
      '--disable-renderer-backgrounding',
      '--disable-background-timer-throttling',
      `--user-data-dir=${profile}`,
      `http://127.0.0.1:${server.address().port}/__bench__.html`,
    ],
    { stdio: 'ignore', detached: true },
  );
  try {
    const result = await answered;
    if (result.error) throw new Error(result.error);
    return result;
  } finally {
    const exited = new Promise((resolve) => chromium.once('exit', resolve));
    process.kill(-chromium.pid, 'SIGKILL'); // with its helper processes
    await exited;
    server.close();
    // Chromium's helper processes may still be letting go of the profile.
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}

// The peer: the module under node, called directly.
async function inNode() {
  const M = await loadModule({ print: () => {}, printErr: () => {} });
  const files = { ...library, ...userFiles };
  const { service, list, dispose } = ideServiceOver(M, files);
  let start = performance.now();
  service.compileSources(list);
  const all = service.lintAll();
  const diagnostics = all.diagnostics.size();
  const firstMs = performance.now() - start;
  all.diagnostics.delete();
  all.delete();
  const uri = M.Uri.fromString('file:///' + edited);
  const relint = [];
  for (let i = 1; i <= rounds; i++) {
    await betweenMessages();
    start = performance.now();
    service.didChangeSource(uri, editedText(i));
    const result = service.lintFile(uri);
    relint.push(performance.now() - start);
    result.diagnostics.delete();
    result.delete();
  }
  const typed = [];
  for (let i = 1; i <= rounds; i++) {
    await betweenMessages();
    const { newText, ...range } = flipped(rounds + i);
    start = performance.now();
    const change = new M.TextChange();
    const moduleRange = change.range;
    const [from, to] = [moduleRange.start, moduleRange.end];
    [from.line, from.column, to.line, to.column] = [range.startLine, range.startCol, range.endLine, range.endCol];
    [moduleRange.start, moduleRange.end] = [from, to];
    change.range = moduleRange;
    change.newText = newText;
    service.didChangeSourceIncremental(uri, change);
    const result = service.lintFile(uri);
    typed.push(performance.now() - start);
    for (const handle of [from, to, moduleRange, change, result.diagnostics, result]) handle.delete();
  }
  uri.delete();
  dispose();
  return { firstMs, diagnostics, relint, typed };
}

const page = await inThePage();
const node = await inNode();
const allLines = Object.values({ ...library, ...userFiles }).reduce((n, t) => n + t.split('\n').length - 1, 0);
console.log(
  `project: ${projectLines} generated lines + the standard library = ${allLines} lines in ${
    Object.keys(userFiles).length + Object.keys(library).length
  } files; re-lint of ${edited} (${userFiles[edited].split('\n').length - 1} lines), ${rounds} rounds`,
);
const pageRelint = percentile(page.relint, 95);
const nodeRelint = percentile(node.relint, 95);
const pageTyped = percentile(page.typed, 95);
const nodeTyped = percentile(node.typed, 95);
console.log(
  `page worker (Chromium): module loaded in ${ms(page.initMs)}, warmed up in ${ms(page.warmMs)} more (while the splash shows); first complete diagnostics ${ms(page.firstMs)} (${page.diagnostics}), opened again ${ms(page.againMs)}; re-lint p50 ${ms(percentile(page.relint, 50))}, p95 ${ms(pageRelint)}; after the typed stretch p50 ${ms(percentile(page.typed, 50))}, p95 ${ms(pageTyped)}`,
);
console.log(
  `module in node:         first complete diagnostics ${ms(node.firstMs)} (${node.diagnostics}); re-lint p50 ${ms(percentile(node.relint, 50))}, p95 ${ms(nodeRelint)}; after the typed stretch p50 ${ms(percentile(node.typed, 50))}, p95 ${ms(nodeTyped)}`,
);
const firstMet = page.firstMs <= 2 * node.firstMs + page.initMs;
const relintMet = pageRelint <= 3 * nodeRelint && pageRelint < 16;
const typedMet = pageTyped <= 3 * nodeTyped && pageTyped < 16;
console.log(
  `goal: first diagnostics ≤ 2× node + the module's load (${ms(2 * node.firstMs + page.initMs)}): ${firstMet ? 'met' : 'not met'}; re-lint p95 ≤ 3× node (${ms(3 * nodeRelint)}) and under 16 ms: ${relintMet ? 'met' : 'not met'}; after the typed stretch ≤ 3× node (${ms(3 * nodeTyped)}) and under 16 ms: ${typedMet ? 'met' : 'not met'}`,
);

// Diagnostics of a generated 20,000-line project in Chromium against the same module driven directly under node,
// in the same run. Three parts:
// - The IDE's own path at project open, what the user waits for: the IDE in browser mode with the real native
//   side, the project chosen in the folder picker, and the time from the picker's answer reaching the page to
//   the page's first complete diagnostics (the project's lint: the store, the problems list and the status bar)
//   painted, with the main thread's task time in between and how many wasm modules the main thread compiled;
//   five opens, each in a fresh page with its own native side, and their median (where the page's own first
//   render lands among the compile's steps moves a single open by a second on a loaded machine). The peer: the module loaded in node, the project compiled and linted (compileSources + lintAll).
// - The IDE's re-lint: one of the project's files in the editor tab, one typed stretch (a digit typed over
//   another) and a burst of 25 keys ending in the same text are typed with the keyboard. A round's figure is the
//   main thread's work from its keys to the diagnostics published, timed in the page: the notice that hands the
//   stretches to both compiler copies after the typing pause, and the file's lint run (the main-thread copy's
//   lintFile, the store and the editor's markers updated, and what the page renders of them before the next
//   task). The peer: the same stretches and lintFile in node.
// - The page's compiler worker, which answers the editor's other queries (hover, outline, definition …): the
//   time from opening the project there (its sources and the standard library sent over) to its complete
//   diagnostics (the answer of lintAll), after the warm-up on a small program the page has it do while the splash
//   shows; the IDE does not wait for it (no goal). Its re-lints (the whole new text or the typed stretch, then
//   lintFile) stand for a worker query after an edit: its messages and the worker's thread.
// Goals: the IDE's first diagnostics at most twice the module's compile and lint in node plus the module's load
// in node; the IDE's rounds after the typed stretch (and after the burst) p95 at most three times node's and
// under 16 ms.
//   node bench/page-lint/run.mjs [rounds]   (default 30)
//   VX_PROFILE=1: the project's first open runs under Chromium's profiler (its figure then includes the
//   profiler's cost), and 40 more typed stretches and 15 more bursts in the IDE; the busiest functions of the main thread are
//   printed, in all and inside the lint runs and the notices.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

import { loadModule, loadPageRecords, stdlibFiles } from '../../libvoxc/bind/module.mjs';
import { accountProject } from '../lib/account_class.mjs';
import { betweenMessages, ideServiceOver } from '../lib/ide_service.mjs';
import { loadAverage, ms, percentile, withIdeProject } from '../lib/editor_bench.mjs';
import { printCpuProfile, startCpuProfile, startTaskTrace, topFunctions } from '../lib/cpu_profile.mjs';
import { launchBrowser } from '../../tests/e2e/harness.mjs';
import { CHROMIUM_ARGS, DIST } from '../../tests/e2e/lib/browser.mjs';
import { openFromTree } from '../../tests/e2e/lib/editorPage.mjs';
import { until } from '../../tests/e2e/lib/wait.mjs';

const rounds = Number(process.argv[2] ?? 30);
const targetLines = 20000;

const { files: userFiles, lines: projectLines } = accountProject(targetLines);
const library = stdlibFiles();
const edited = '基准/模块0.vx';
// The edit flips one initial value back and forth, so every round changes the text.
const editedText = (round) => userFiles[edited].replace('次数 : 整数 = 0', `次数 : 整数 = ${round % 2}`);
// Where the edits go: the digit of the first "次数 : 整数 = 0" (0-based line and column in code points), the
// last character of its line.
const digitAt = (() => {
  const text = userFiles[edited];
  const at = text.indexOf('次数 : 整数 = 0') + '次数 : 整数 = '.length;
  const before = text.slice(0, at);
  return { line: before.split('\n').length - 1, col: [...before.slice(before.lastIndexOf('\n') + 1)].length };
})();
const stretch = (startCol, endCol, newText) => ({
  startLine: digitAt.line,
  startCol,
  endLine: digitAt.line,
  endCol,
  newText,
});
// The same edit as the editor sends it: the one character replaced.
const flipped = (round) => stretch(digitAt.col, digitAt.col + 1, `${round % 2}`);
// A burst of 25 keys with the cursor after the digit, as the editor reports them: twelve ones typed, the twelve
// deleted again, the digit selected and typed over.
const BURST_TYPED = 12;
const burst = (round) => [
  ...Array.from({ length: BURST_TYPED }, (_, k) => stretch(digitAt.col + 1 + k, digitAt.col + 1 + k, '1')),
  ...Array.from({ length: BURST_TYPED }, (_, k) =>
    stretch(digitAt.col + BURST_TYPED - k, digitAt.col + BURST_TYPED + 1 - k, ''),
  ),
  flipped(round),
];
const inputs = (files) => Object.entries(files).map(([relativePath, content]) => ({ relativePath, content }));
const config = { packageName: '基准', platform: 'html', debug: true };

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
  // The main-thread copy's module: posted by the worker, or compiled again on this thread from the module's
  // compressed copy as the worker compiles it (the way the page had before).
  const posted = [];
  const compiledAgain = [];
  for (let i = 0; i < 3; i++) {
    start = performance.now();
    // A page before the worker posted its module answers an unknown method.
    const module = await ask('compiledModule').catch(() => null);
    if (module instanceof WebAssembly.Module) posted.push(performance.now() - start);
    start = performance.now();
    const response = await fetch('/libvoxc/libvoxc.wasm.gz');
    const wasm = response.body.pipeThrough(new DecompressionStream('gzip'));
    await WebAssembly.compileStreaming(new Response(wasm, { headers: { 'content-type': 'application/wasm' } }));
    compiledAgain.push(performance.now() - start);
  }
  // Opened again: the engine has compiled the module's code by now.
  start = performance.now();
  await ask('openProject', config, user, stdlib);
  await ask('lintAll');
  const againMs = performance.now() - start;
  await report({ initMs, warmMs, firstMs, againMs, diagnostics: diagnostics.length, relint, typed, posted, compiledAgain });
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

// The IDE's side. Installed before the page's scripts: the file lint runs are the idle callbacks asked with the
// store's file-lint bound, each timed to the end of the microtasks its updates queue (the rendering of what they
// changed); a timer task that hands edits to the compiler copies is timed as their notice. The wrappers are named
// so that a profile can be narrowed to what runs inside them.
const FILE_LINT_IDLE_MS = 200;
const NOTICE_DELAY_MS = 100;
function timeLintRuns([idleBound, noticeDelay]) {
  window.__lintRuns = [];
  let handedOver = 0;
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    // A message of the edits of one pause carries their list; the other notices one stretch or text each.
    if (message?.method === 'didChangeSourceEdits') handedOver += message.args[1].length;
    else if (typeof message?.method === 'string' && message.method.startsWith('didChangeSource')) handedOver++;
    return post.call(this, message, ...rest);
  };
  // Kept once the microtasks queued so far (and the ones they queue, a few deep) have run.
  const record = (kind, start, before, always) => {
    const sync = performance.now() - start;
    const stretches = handedOver - before;
    if (!always && stretches === 0) return;
    const end = (depth) =>
      depth === 0
        ? window.__lintRuns.push({ kind, at: start, ms: performance.now() - start, sync, stretches })
        : queueMicrotask(() => end(depth - 1));
    end(4);
  };
  const idle = window.requestIdleCallback;
  window.requestIdleCallback = function (run, options) {
    if (options?.timeout !== idleBound || typeof run !== 'function') return idle.call(this, run, options);
    return idle.call(
      this,
      function inLintRun(deadline) {
        const [before, start] = [handedOver, performance.now()];
        try {
          return run(deadline);
        } finally {
          record('lint', start, before, true);
        }
      },
      options,
    );
  };
  const timer = window.setTimeout;
  window.setTimeout = function (run, delay, ...rest) {
    if (typeof run !== 'function') return timer.call(this, run, delay, ...rest);
    function inTimerTask(...args) {
      const [before, start] = [handedOver, performance.now()];
      try {
        return run.apply(this, args);
      } finally {
        record('notice', start, before, false);
      }
    }
    // The edits' notice after the typing pause, apart from the other timers.
    const inPauseTimer = (...args) => inTimerTask(...args);
    return timer.call(this, delay === noticeDelay ? inPauseTimer : inTimerTask, delay, ...rest);
  };
}

// The project's open, installed before the page's scripts: when the folder picker's answer reaches the page (its
// reply on the native side's socket), when the page's start-up mark of its first complete diagnostics painted is
// sent (to the window's host there, caught here), the page's own log lines of the open with their times, and
// the wasm modules compiled on the main thread.
function timeProjectOpen() {
  const open = (window.__open = { pickedAt: null, shownAt: null, compiles: 0, lines: [] });
  window.webkit = {
    messageHandlers: {
      vexorinStartup: {
        postMessage(mark) {
          if (mark === 'diagnostics-shown') open.shownAt ??= performance.now();
        },
      },
    },
  };
  const send = WebSocket.prototype.send;
  WebSocket.prototype.send = function (frame) {
    // The first request of the project's compile: what the page did before it holds everything up.
    if (typeof frame === 'string' && frame.includes('"cmd":"scan_vexorin_sources"') && open.shownAt === null)
      open.lines.push({ at: performance.now(), text: '(the sources asked for)' });
    if (typeof frame === 'string' && frame.includes('"cmd":"pick_folder"')) {
      const { id } = JSON.parse(frame);
      const answered = (e) => {
        if (typeof e.data !== 'string' || JSON.parse(e.data).id !== id) return;
        open.pickedAt = e.timeStamp;
        this.removeEventListener('message', answered);
      };
      this.addEventListener('message', answered);
    }
    return send.call(this, frame);
  };
  const log = console.log;
  console.log = function (...args) {
    if (open.pickedAt !== null && open.shownAt === null && /^\[Vexorin/.test(String(args[0])))
      open.lines.push({ at: performance.now(), text: String(args[0]).slice(0, 60) });
    return log.apply(this, args);
  };
  const counted = (name, compiles) => {
    const original = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      if (compiles(args[0])) open.compiles++;
      return original.apply(this, args);
    };
  };
  for (const name of ['compile', 'compileStreaming', 'instantiateStreaming']) counted(name, () => true);
  counted('instantiate', (what) => !(what instanceof WebAssembly.Module));
}

// One edit typed: `keys` pressed, then the file's lint run after the last of them waited for (a pause among the
// keys may have started one before); answers the records of the runs and notices.
async function typed(page, keys) {
  await page.evaluate(() => (window.__lintRuns = []));
  await keys();
  const typedAt = await page.evaluate(() => performance.now());
  await page.waitForFunction((after) => window.__lintRuns.some((r) => r.kind === 'lint' && r.at > after), typedAt, {
    timeout: 10000,
  });
  // What follows a lint result (the outline asked again) is left to settle before the next edit.
  await page.waitForTimeout(250);
  return page.evaluate(() => window.__lintRuns);
}

const WARM_ROUNDS = 5;
// One open of the project in a fresh page (and native side) of `browser`, timed; `then(page, logs)` goes on in
// that page and its answer comes with the open's figures. With VX_PROFILE=1 the first open runs under the
// profiler.
const OPENS = 5;
async function openedInTheIde(browser, dir, profiled, then = async () => ({})) {
  const files = { ...userFiles, 'vexorin.json': JSON.stringify(config) };
  let stopTrace;
  let stopProfile;
  const beforeOpen = async (page) => {
    stopTrace = await startTaskTrace(page);
    if (profiled) stopProfile = await startCpuProfile(page);
  };
  return withIdeProject(
    browser,
    dir,
    files,
    async (page, logs) => {
      await page.waitForFunction(() => window.__open.shownAt !== null, null, { timeout: 120000, polling: 50 });
      const profile = profiled ? await stopProfile(25) : null;
      const tasks = await stopTrace();
      const opened = await page.evaluate(() => window.__open);
      const open = {
        ms: opened.shownAt - opened.pickedAt,
        tasks,
        compiles: opened.compiles,
        lines: opened.lines.map(({ at, text }) => ({ ms: at - opened.pickedAt, text })),
        profile,
      };
      return { open, ...(await then(page, logs)) };
    },
    { beforeOpen },
  );
}

async function inTheIde() {
  const scratch = mkdtempSync(join(tmpdir(), 'page-lint-ide-'));
  const browser = await launchBrowser({ width: 1280, height: 800 });
  try {
    await browser.context.addInitScript(timeLintRuns, [FILE_LINT_IDLE_MS, NOTICE_DELAY_MS]);
    await browser.context.addInitScript(timeProjectOpen);
    const dir = join(scratch, '基准项目');
    const first = await openedInTheIde(browser, dir, process.env.VX_PROFILE === '1', async (page, logs) => {
      await openFromTree(page, edited);
      await until(() => logs.includes('[VexorinStore] 主线程编译器初始化完成'), 'the compiled project', 120000);
      await page.waitForTimeout(2500); // the project-wide lint after the compile
      await page.locator('[data-testid="code-editor"] .view-lines').click();
      await page.keyboard.press('Control+Home');
      for (let i = 0; i < digitAt.line; i++) await page.keyboard.press('ArrowDown');
      await page.keyboard.press('End');
      const flip = async (round) => {
        await page.keyboard.press('Shift+ArrowLeft');
        await page.keyboard.type(`${round % 2}`);
      };
      const single = [];
      const bursts = [];
      let round = 0;
      for (let i = 0; i < WARM_ROUNDS + rounds; i++) {
        const runs = await typed(page, () => flip(++round));
        if (i >= WARM_ROUNDS) single.push(runs);
      }
      const typeBurst = async () => {
        await page.keyboard.type('1'.repeat(BURST_TYPED));
        for (let k = 0; k < BURST_TYPED; k++) await page.keyboard.press('Backspace');
        await flip(++round);
      };
      for (let i = 0; i < 2 + rounds; i++) {
        const runs = await typed(page, typeBurst);
        if (i >= 2) bursts.push(runs);
      }
      let profile = null;
      if (process.env.VX_PROFILE === '1') {
        const inside = async (edit, times) => {
          const stop = await startCpuProfile(page);
          for (let i = 0; i < times; i++) await typed(page, edit);
          const { profile: samples, ...all } = await stop(25);
          return {
            all,
            runs: topFunctions(samples, 25, 'inLintRun'),
            notices: topFunctions(samples, 25, 'inPauseTimer'),
          };
        };
        profile = { single: await inside(() => flip(++round), 40), bursts: await inside(typeBurst, 15) };
      }
      return { single, bursts, profile };
    });
    const opens = [first.open];
    while (opens.length < OPENS) opens.push((await openedInTheIde(browser, dir, false)).open);
    return { ...first, opens };
  } finally {
    await browser.close();
    rmSync(scratch, { recursive: true, force: true });
  }
}

// The peer: the module under node, called directly.
async function inNode() {
  let start = performance.now();
  const M = await loadModule({ print: () => {}, printErr: () => {} });
  const loadMs = performance.now() - start;
  const files = { ...library, ...userFiles };
  const { service, list, dispose } = ideServiceOver(M, files);
  start = performance.now();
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
  // The stretches as the page's copy hands them over: one module call for a pause's stretches.
  const { packedEdits } = await loadPageRecords();
  const changed = (stretches) => {
    const { ranges, texts } = packedEdits(stretches);
    service.didChangeSourceEdits(uri, ranges, texts);
  };
  const typedThenLinted = async (stretches) => {
    await betweenMessages();
    const start = performance.now();
    changed(stretches);
    const result = service.lintFile(uri);
    const spent = performance.now() - start;
    result.diagnostics.delete();
    result.delete();
    return spent;
  };
  const typed = [];
  for (let i = 1; i <= rounds; i++) typed.push(await typedThenLinted([flipped(rounds + i)]));
  const bursts = [];
  for (let i = 1; i <= rounds; i++) bursts.push(await typedThenLinted(burst(2 * rounds + i)));
  uri.delete();
  dispose();
  return { loadMs, firstMs, diagnostics, relint, typed, bursts };
}

const page = await inThePage();
const ide = await inTheIde();
const node = await inNode();
const load = loadAverage();
const allLines = Object.values({ ...library, ...userFiles }).reduce((n, t) => n + t.split('\n').length - 1, 0);
console.log(
  `project: ${projectLines} generated lines + the standard library = ${allLines} lines in ${
    Object.keys(userFiles).length + Object.keys(library).length
  } files; re-lint of ${edited} (${userFiles[edited].split('\n').length - 1} lines), ${rounds} rounds`,
);
// The IDE's rounds. A round's figure is the main thread's work from its keys to the diagnostics published: the
// notice that handed its stretches over and its lint run (more of either where a pause split the keys).
const spent = (round) => round.reduce((sum, r) => sum + r.ms, 0);
const kinds = (list, kind) => list.flat().filter((r) => r.kind === kind);
const p50p95 = (list) => `p50 ${ms(percentile(list, 50))}, p95 ${ms(percentile(list, 95))}`;
const ideLine = (name, list) => {
  const runs = kinds(list, 'lint');
  const handed = kinds(list, 'notice');
  const count = (records) => records.reduce((n, r) => n + r.stretches, 0);
  return `${name}: ${p50p95(list.map(spent))}; of it the lint run ${p50p95(runs.map((r) => r.ms))} (${
    runs.length
  } runs), the notice ${handed.length ? p50p95(handed.map((r) => r.ms)) : 'none'} (${handed.length} notices, ${count(
    handed,
  )} stretches; ${count(runs)} went with the runs)`;
};
// The opens' median and spread; the lines of the median open show where its time went.
const opens = [...ide.opens].sort((a, b) => a.ms - b.ms);
const medianOpen = opens[Math.floor(opens.length / 2)];
const list = (pick) => opens.map((o) => pick(o).toFixed(0)).join(' / ');
console.log(
  `IDE (Chromium), project chosen to its first complete diagnostics painted, ${opens.length} opens: median ${ms(medianOpen.ms)} (${list((o) => o.ms)} ms); the main thread's tasks from the click on the open button ${list((o) => o.tasks.ms)} ms (the longest task ${list((o) => o.tasks.longest)} ms); wasm modules compiled on the main thread ${opens.map((o) => o.compiles).join(' / ')}`,
);
const phases = medianOpen.lines.map(({ ms: at, text }) => `${at.toFixed(0)} ${text}`).join(' | ');
console.log(`  the median open on its way (ms after the choice): ${phases}`);
console.log(`IDE (Chromium, main thread), typed to published: ${ideLine('one typed stretch', ide.single)}`);
console.log(`                                                  ${ideLine('a burst of 25 keys', ide.bursts)}`);
const pageRelint = percentile(page.relint, 95);
const pageTyped = percentile(page.typed, 95);
console.log(
  `page worker (Chromium): module loaded in ${ms(page.initMs)}, warmed up in ${ms(page.warmMs)} more (while the splash shows); first complete diagnostics ${ms(page.firstMs)} (${page.diagnostics}; no goal: the IDE's first come from its main-thread copy), opened again ${ms(page.againMs)}; a worker query after the whole new text p50 ${ms(percentile(page.relint, 50))}, p95 ${ms(pageRelint)}; after the typed stretch p50 ${ms(percentile(page.typed, 50))}, p95 ${ms(pageTyped)}`,
);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
console.log(
  `page, the main-thread copy's module: posted by the worker ${page.posted.length ? ms(median(page.posted)) : '(not posted)'}, compiled again on the main thread ${ms(median(page.compiledAgain))} (medians of 3)`,
);
console.log(
  `module in node:         loaded in ${ms(node.loadMs)}; first complete diagnostics ${ms(node.firstMs)} (${node.diagnostics}); re-lint after the whole new text ${p50p95(node.relint)}; after the typed stretch ${p50p95(node.typed)}; after the burst's 25 stretches ${p50p95(node.bursts)}`,
);
if (ide.opens[0].profile) printCpuProfile("IDE, the project's first open profiled", ide.opens[0].profile);
if (ide.profile)
  for (const [name, { all, runs, notices }] of [
    ['40 typed stretches', ide.profile.single],
    ['15 bursts', ide.profile.bursts],
  ]) {
    printCpuProfile(`IDE, ${name} profiled`, all);
    printCpuProfile('  inside their lint runs', runs);
    printCpuProfile('  inside the notices after the typing pause', notices);
  }
const firstBound = 2 * node.firstMs + node.loadMs;
const firstMet = medianOpen.ms <= firstBound;
// Where a round's time goes at p50 beside the module's own time: what the path adds.
const goal = (list, peer) => {
  const ours = percentile(list.map(spent), 95);
  const bound = 3 * percentile(peer, 95);
  const median = (kind) =>
    ms(
      percentile(
        kinds(list, kind).map((r) => r.ms),
        50,
      ),
    );
  const met = ours <= bound && ours < 16 ? 'met' : ours < 16 ? 'not met (under 16 ms, over 3× node)' : 'not met';
  return `${ms(ours)} against ≤ 3× node (${ms(bound)}) and under 16 ms: ${met}; at p50 the notice ${median(
    'notice',
  )} and the lint run ${median('lint')} against the module's ${ms(percentile(peer, 50))}`;
};
console.log(
  `goal (load average ${load}): IDE's first diagnostics (median) ${ms(medianOpen.ms)} against ≤ 2× node + the module's load (${ms(firstBound)}): ${firstMet ? 'met' : 'not met'}; IDE, typed stretch to diagnostics published, p95 ${goal(ide.single, node.typed)}; after a burst of 25 keys ${goal(ide.bursts, node.bursts)}`,
);

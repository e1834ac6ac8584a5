#!/usr/bin/env node
// Start-up benchmark under a private Xvfb (with openbox): the product itself, `build/vexorin-ide
// --report-startup` with its embedded page, beside a bare WebKitGTK program showing the built page from a file
// (`bench-startup-bare-webview`). Times run from the process's spawn to the line each side prints:
//   ours  "STARTUP first-paint"      the page's first frame (the splash)
//         "STARTUP welcome-painted"  the frame after the splash left the welcome page on screen
//         "STARTUP diagnostics-shown" a project's diagnostics published (problems list and status bar)
//   peer  "MARK first-paint"         its page's first frame, the built page from a file address: no script of
//                                    the page loads from there, so this is an empty page's first paint
//         "MARK welcome-painted"     the built page served by the bare program over a URI scheme, as ours is
//                                    (the whole file in memory, type and length as header fields), without our
//                                    native side: the page's own start-up sequence, the honest like-for-like peer
// Cold: every launch of either side with a fresh home (no web view data, no caches of ours), no warm-up.
// Warm: one home per side, one warm-up launch each, then launches in turns. Diagnostics: a cold launch through
// WebKitWebDriver that clicks the fixture project in the welcome page's recent list as soon as it is painted.
//
//   node bench/startup/run.mjs [launches]      (after `make build`)
import { spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { startDisplay, makeHome, cleanup, buildDir, productBinary } from '../../tests/e2e/window-lib.mjs';
import { startDriver, newSession } from '../../tests/e2e/lib/webdriver.mjs';

const launches = Number(process.argv[2] ?? 7);
const peerBinary = process.env.VX_BENCH_PEER ?? path.join(buildDir, 'native/bin/bench-startup-bare-webview');
const LIBRARY = path.join(import.meta.dirname, '..', '..', 'tests', 'fixtures', '基本库');

// The peer's page: the built page with a first script that posts its marks.
const work = mkdtempSync(path.join(tmpdir(), 'vx-bench-startup-'));
const dist = path.join(work, 'dist');
cpSync(path.join(buildDir, 'dist'), dist, { recursive: true });
const index = path.join(dist, 'index.html');
const marks = `<script>(() => {
  const post = (m) => window.webkit.messageHandlers.bench.postMessage(m);
  post('first-script');
  requestAnimationFrame(() => requestAnimationFrame(() => post('first-paint')));
})();</script>`;
writeFileSync(
  index,
  readFileSync(index, 'utf8').replace(/<head[^>]*>/i, (m) => m + marks),
);
const peerUrl = pathToFileURL(index).href;

// One launch: ms from spawn to each of `wanted` lines, then the process is stopped.
function once(binary, args, env, wanted) {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'ignore'], detached: true });
    const times = {};
    let out = '';
    const timer = setTimeout(() => {
      process.kill(-child.pid, 'SIGKILL');
      reject(new Error(`${binary}: no ${wanted.join(', ')} within 60 s; saw ${JSON.stringify(out)}`));
    }, 60000);
    child.stdout.on('data', (d) => {
      out += d;
      for (const line of wanted)
        if (!(line in times) && out.includes(line + '\n')) times[line] = Number(process.hrtime.bigint() - t0) / 1e6;
      if (wanted.every((line) => line in times)) {
        clearTimeout(timer);
        process.kill(-child.pid, 'SIGTERM');
        child.on('exit', () => resolve(times));
      }
    });
    child.on('error', reject);
  });
}

const OURS = ['STARTUP first-paint', 'STARTUP welcome-painted'];
const PEER = ['MARK first-paint'];
const ours = (home) => once(productBinary, ['--report-startup'], home.env, OURS);
const peer = (home) => once(peerBinary, [peerUrl], home.env, PEER);
const peerPage = (home) => once(peerBinary, [path.join(buildDir, 'dist')], home.env, ['MARK welcome-painted']);
// The splash's fixed steps: 300 ms at 100 %, then the 350 ms fade.
const SPLASH_STEPS_MS = 650;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};
const fmt = (xs) => xs.map((v) => v.toFixed(0)).join(' ');

// A fixture project with the standard library and one error, listed as the home's recent project.
function seedProject(home) {
  const project = path.join(home.root, '演示项目');
  cpSync(LIBRARY, path.join(project, '基本库'), { recursive: true });
  mkdirSync(path.join(project, 'src'));
  writeFileSync(
    path.join(project, 'src', '主程序.vx'),
    '包名 演示\n类 主程序\n\t方法 试()\n\t\t变量 乙 : 整数 = "一"\n\t结束 方法\n结束 类\n',
  );
  writeFileSync(path.join(project, 'vexorin.json'), '{"packageName":"演示"}');
  const data = path.join(home.env.XDG_DATA_HOME, 'VexOrinIDE');
  mkdirSync(data, { recursive: true });
  writeFileSync(
    path.join(data, 'recent_projects.json'),
    JSON.stringify({ projects: [{ name: '演示项目', path: project, opened_at: '2026-12-16T10:00:00+00:00' }] }),
  );
}

// A cold launch through the driver: ms from the session's request to the welcome page, the click on the recent
// project, and its diagnostics.
async function diagnosticsOnce(display) {
  const home = makeHome(display);
  seedProject(home);
  let out = '';
  const seen = {};
  const driver = await startDriver(home.env, { onOutput: (d) => (out += d) });
  const t0 = performance.now();
  const at = (line) =>
    new Promise((resolve, reject) => {
      const end = Date.now() + 90000;
      const poll = () => {
        if (out.includes(line + '\n')) return resolve((seen[line] ??= performance.now() - t0));
        if (Date.now() > end) return reject(new Error(`no ${line}; saw ${out}`));
        setTimeout(poll, 2);
      };
      poll();
    });
  const marksSeen = Promise.all([at('STARTUP welcome-painted'), at('STARTUP diagnostics-shown')]);
  const ide = await newSession(driver, productBinary, ['--automation', '--report-startup']);
  try {
    const welcome = await at('STARTUP welcome-painted');
    const entry = await ide.element(
      () =>
        [
          ...document.querySelectorAll(
            '[data-testid="welcome-page"] [role="button"], [data-testid="welcome-page"] button',
          ),
        ].find((b) => b.textContent.includes('演示项目')),
      'the recent project',
    );
    const clicked = performance.now() - t0;
    await ide.click(entry);
    const [, diagnostics] = await marksSeen;
    return { welcome, clicked, diagnostics };
  } finally {
    await ide.run(() => window.__VEXORIN_BRIDGE__.invoke('plugin:window|close')).catch(() => {});
    await ide.end().catch(() => {});
    driver.stop();
    home.remove();
  }
}

try {
  const display = await startDisplay({ wm: true });
  const rows = [];
  const report = (label, mine, theirs) => {
    const m = median(mine);
    const p = median(theirs);
    rows.push({ label, m, p });
    console.log(`  ${label}`);
    console.log(
      `    ours ${m.toFixed(0)} ms (${fmt(mine)})   peer ${p.toFixed(0)} ms (${fmt(theirs)})   ${(m / p).toFixed(2)}×`,
    );
  };

  // Cold: a fresh home for every launch, sides in turns, no warm-up.
  const cold = { first: [], welcome: [], peer: [], page: [] };
  for (let i = 0; i < launches; i++) {
    const a = makeHome(display);
    const t = await ours(a);
    a.remove();
    cold.first.push(t['STARTUP first-paint']);
    cold.welcome.push(t['STARTUP welcome-painted']);
    const b = makeHome(display);
    cold.peer.push((await peer(b))['MARK first-paint']);
    b.remove();
    const c = makeHome(display);
    cold.page.push((await peerPage(c))['MARK welcome-painted']);
    c.remove();
  }
  // Warm: one home each, one warm-up launch each, then in turns.
  const warm = { first: [], welcome: [], peer: [] };
  const ourHome = makeHome(display);
  const peerHome = makeHome(display);
  await ours(ourHome);
  await peer(peerHome);
  for (let i = 0; i < launches; i++) {
    const t = await ours(ourHome);
    warm.first.push(t['STARTUP first-paint']);
    warm.welcome.push(t['STARTUP welcome-painted']);
    warm.peer.push((await peer(peerHome))['MARK first-paint']);
  }
  ourHome.remove();
  peerHome.remove();
  // Diagnostics: cold launches through the driver.
  const diag = { welcome: [], clicked: [], diagnostics: [], open: [] };
  for (let i = 0; i < Math.max(3, Math.ceil(launches / 2)); i++) {
    const d = await diagnosticsOnce(display);
    diag.welcome.push(d.welcome);
    diag.clicked.push(d.clicked);
    diag.diagnostics.push(d.diagnostics);
    diag.open.push(d.diagnostics - d.clicked);
  }

  console.log(`start-up under Xvfb, medians of ${launches} launches per side (spawn to the painted frame):`);
  report('cold: our first paint (splash) vs the bare program’s first paint', cold.first, cold.peer);
  report('cold: our welcome page painted vs the bare program’s first paint', cold.welcome, cold.peer);
  report('cold: our welcome page painted vs the bare program showing the same page', cold.welcome, cold.page);
  report('warm: our first paint (splash) vs the bare program’s first paint', warm.first, warm.peer);
  report('warm: our welcome page painted vs the bare program’s first paint', warm.welcome, warm.peer);
  console.log(`  cold through the driver (${diag.diagnostics.length} launches, from the session request):`);
  console.log(`    welcome page painted ${median(diag.welcome).toFixed(0)} ms (${fmt(diag.welcome)})`);
  console.log(`    project's diagnostics shown ${median(diag.diagnostics).toFixed(0)} ms (${fmt(diag.diagnostics)})`);
  console.log(`    of which click to diagnostics ${median(diag.open).toFixed(0)} ms (${fmt(diag.open)})`);
  const welcome = median(cold.welcome);
  const empty = median(cold.peer);
  const bound = 1.5 * empty + SPLASH_STEPS_MS;
  // Where a cold start's time goes beyond the empty page's paint: up to our splash's first frame (the page's
  // scripts, styles and first render), then the splash until the welcome page beyond its fixed steps.
  const toSplash = median(cold.first) - empty;
  const splashBeyondSteps = median(cold.welcome.map((w, i) => w - cold.first[i])) - SPLASH_STEPS_MS;
  console.log(
    `  cold: beyond the empty page's first paint: ${toSplash.toFixed(0)} ms to our splash's first frame, then ` +
      `${splashBeyondSteps.toFixed(0)} ms of the splash beyond its ${SPLASH_STEPS_MS} ms of fixed steps`,
  );
  console.log(
    `goal: cold welcome page ≤ 1.5× the bare program's empty first paint + the splash's ${SPLASH_STEPS_MS} ms = ${bound.toFixed(
      0,
    )} ms — ours ${welcome.toFixed(0)} ms (${(welcome / median(cold.page)).toFixed(2)}× the bare program showing the same page): ${
      welcome <= bound
        ? 'met'
        : `not met, by ${(welcome - bound).toFixed(0)} ms; what remains: ${toSplash.toFixed(0)} ms from the empty page's paint to our splash, ${splashBeyondSteps.toFixed(0)} ms of the splash beyond its steps`
    }`,
  );
} finally {
  await cleanup();
  rmSync(work, { recursive: true, force: true });
}

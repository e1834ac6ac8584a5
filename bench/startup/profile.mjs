#!/usr/bin/env node
// Where a cold start's time goes, phase by phase: the built page with timing probes added (a first script in the
// page, a prologue in the compiler worker), shown cold by the bare WebKitGTK program over its scheme under a
// private Xvfb, and with VX_PROFILE_CHROMIUM=1 also in Debian's Chromium from browser mode. Every time is ms
// from the process's spawn (WebKit) or the page's navigation (Chromium); medians of the launches.
//
//   node bench/startup/profile.mjs [launches]      (after `make build`)
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startDisplay, makeHome, cleanup, buildDir, productBinary } from '../../tests/e2e/window-lib.mjs';

const launches = Number(process.argv[2] ?? 3);
const peerBinary = process.env.VX_BENCH_PEER ?? path.join(buildDir, 'native/bin/bench-startup-bare-webview');

// Page probes: times are absolute (timeOrigin + now), so page and worker share one clock with this process.
const PAGE_PROBE = `<script>(() => {
  const now = () => performance.timeOrigin + performance.now();
  const out = [];
  const post = (name, t = now()) => {
    const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bench;
    if (h) h.postMessage(JSON.stringify({ name, t }));
    else out.push({ name, t });
  };
  window.__profile = { post, out };
  post('page: first script');
  // The compiler module's compressed copy, which the page's first script fetches and relays to the worker.
  const fetch0 = window.fetch;
  window.fetch = async (u, o) => {
    const r = await fetch0(u, o);
    if (/libvoxc/.test(String(u))) post('page: fetch ' + String(u).replace(/^.*\\//, '') + ' headers');
    return r;
  };
  const Native = window.Worker;
  window.Worker = function (url, options) {
    const w = new Native(url, options);
    w.addEventListener('message', (e) => e.data && e.data.__profile && post(e.data.name, e.data.t));
    return w;
  };
  document.addEventListener('DOMContentLoaded', () => {
    post('page: DOMContentLoaded');
    const root = document.getElementById('root');
    new MutationObserver((_, o) => {
      post('page: first commit');
      o.disconnect();
    }).observe(root, { childList: true });
  });
  document.fonts.addEventListener('loadingdone', () => post('page: fonts loaded'));
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      const n = e.name.replace(/^.*\\//, '').replace(/-[A-Za-z0-9_]{8}\\./, '.');
      if (e.entryType === 'resource' && e.duration > 5) {
        post('fetch ' + n + ' start', performance.timeOrigin + e.startTime);
        post('fetch ' + n + ' end', performance.timeOrigin + e.responseEnd);
      } else if (e.entryType === 'paint') post('page: ' + e.name, performance.timeOrigin + e.startTime);
    }
  }).observe({ entryTypes: ['resource', 'paint'] });
  // The splash's status text as it changes: the sequence's steps.
  let last = '';
  const seen = () => {
    const s = document.querySelector('[data-testid="splash"]');
    const text = s ? s.textContent.replace(/\\d+%/, '').trim() : '';
    if (text && text !== last) post('splash: ' + (last = text));
    if (!s && last) { post('splash: removed'); return; }
    requestAnimationFrame(seen);
  };
  requestAnimationFrame(seen);
  // Main-thread stalls: frames more than 50 ms apart.
  let prev = performance.now();
  const frames = (t) => {
    if (t - prev > 50) post('page: frame gap ' + Math.round(t - prev) + ' ms ending', performance.timeOrigin + t);
    prev = t;
    if (t < 8000) requestAnimationFrame(frames);
  };
  requestAnimationFrame(frames);
  const wp = () => document.querySelector('[data-testid="welcome-page"]') && !document.querySelector('[data-testid="splash"]');
  const wait = () => (wp() ? requestAnimationFrame(() => requestAnimationFrame(() => post('page: welcome painted'))) : setTimeout(wait, 5));
  wait();
})();</script>`;

const WORKER_PROBE = `
const __now = () => performance.timeOrigin + performance.now();
const __post = (name, t = __now()) => self.postMessage({ __profile: true, name, t });
__post('worker: script runs');
{
  const fetch0 = self.fetch;
  self.fetch = async (u, o) => {
    const n = String(u).replace(/^.*\\//, '');
    const r = await fetch0(u, o);
    if (/libvoxc/.test(n)) __post('worker: fetch ' + n + ' headers (' + r.headers.get('content-type') + ', ' + r.headers.get('content-length') + ')');
    return r;
  };
  const text0 = Response.prototype.text;
  Response.prototype.text = async function () {
    const r = await text0.call(this);
    if (/libvoxc/.test(this.url)) __post('worker: ' + this.url.replace(/^.*\\//, '') + ' text read');
    return r;
  };
  for (const k of ['instantiateStreaming', 'compileStreaming', 'instantiate', 'compile']) {
    const f = WebAssembly[k];
    WebAssembly[k] = async function (...a) {
      __post('worker: WebAssembly.' + k + ' called');
      try { return await f.apply(WebAssembly, a); } finally { __post('worker: WebAssembly.' + k + ' done'); }
    };
  }
  const post0 = self.postMessage.bind(self);
  let replies = 0;
  self.postMessage = (m, ...rest) => {
    if (m && !m.__profile && ++replies <= 3) post0({ __profile: true, name: 'worker: reply ' + replies + (m.error ? ' (error)' : ''), t: __now() });
    return post0(m, ...rest);
  };
}
`;

function probedPage(work) {
  const dist = path.join(work, 'dist');
  cpSync(path.join(buildDir, 'dist'), dist, { recursive: true });
  const index = path.join(dist, 'index.html');
  writeFileSync(
    index,
    readFileSync(index, 'utf8').replace(/<head[^>]*>/i, (m) => m + PAGE_PROBE),
  );
  // The module's loader tells when its own code starts running (it is imported from an object address).
  const loader = path.join(dist, 'libvoxc', 'libvoxc.js');
  writeFileSync(
    loader,
    `self.postMessage({ __profile: true, name: 'worker: loader runs', t: performance.timeOrigin + performance.now() });\n` +
      readFileSync(loader, 'utf8'),
  );
  const assets = path.join(dist, 'assets');
  for (const name of readdirSync(assets)) {
    const file = path.join(assets, name);
    if (/^compilerWorker-.*\.js$/.test(name)) writeFileSync(file, WORKER_PROBE + readFileSync(file, 'utf8'));
    else if (/^index-.*\.js$/.test(name))
      writeFileSync(file, `window.__profile?.post('page: bundle runs');\n` + readFileSync(file, 'utf8'));
  }
  return dist;
}

// One cold launch of the bare program over the probed page: its marks in ms from spawn.
function webkitOnce(home, dist) {
  return new Promise((resolve, reject) => {
    const spawnedAt = performance.timeOrigin + performance.now();
    const child = spawn(peerBinary, [dist], { env: home.env, stdio: ['ignore', 'pipe', 'ignore'], detached: true });
    const marks = {};
    let out = '';
    let ending = false;
    const timer = setTimeout(() => {
      process.kill(-child.pid, 'SIGKILL');
      reject(new Error('no welcome page within 60 s: ' + out));
    }, 60000);
    child.stdout.on('data', (d) => {
      out += d;
      let nl;
      while ((nl = out.indexOf('\n')) >= 0) {
        const line = out.slice(0, nl);
        out = out.slice(nl + 1);
        const at = performance.timeOrigin + performance.now();
        if (!line.startsWith('MARK ')) continue;
        const text = line.slice(5);
        if (text.startsWith('{')) {
          const { name, t } = JSON.parse(text);
          marks[name] ??= t - spawnedAt;
        } else marks['mark: ' + text] ??= at - spawnedAt;
        if (!ending && 'page: welcome painted' in marks && 'worker: reply 2' in marks) {
          ending = true;
          clearTimeout(timer);
          // A little longer, for the marks that follow the welcome page.
          setTimeout(() => {
            process.kill(-child.pid, 'SIGTERM');
            resolve(marks);
          }, 300);
        }
      }
    });
  });
}

async function chromiumOnce(dist) {
  const { chromium } = await import('playwright-core');
  const home = mkdtempSync(path.join(tmpdir(), 'vx-profile-serve-'));
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: home + '/d',
    XDG_CONFIG_HOME: home + '/c',
    XDG_CACHE_HOME: home + '/k',
  };
  const server = spawn(productBinary, ['--serve', '--port', '0'], {
    env,
    stdio: ['ignore', 'pipe', 'ignore'],
    detached: true,
  });
  const address = await new Promise((resolve) => {
    let s = '';
    server.stdout.on('data', (d) => {
      s += d;
      const m = s.match(/http:\/\/[^\s]+/);
      if (m) resolve(m[0]);
    });
  });
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
    await page.addInitScript(PAGE_PROBE.replace(/^<script>|<\/script>$/g, ''));
    const t0 = Date.now();
    await page.goto(address);
    await page.waitForFunction(() => window.__profile?.out.some((m) => m.name === 'page: welcome painted'), null, {
      timeout: 60000,
    });
    const { profile } = await cdp.send('Profiler.stop');
    const marks = await page.evaluate(() => window.__profile.out);
    const nav = await page.evaluate(() => performance.timeOrigin);
    const self = new Map();
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const dt = profile.timeDeltas;
    profile.samples.forEach((id, i) => {
      const n = byId.get(id);
      const f = n.callFrame;
      const key = `${f.functionName || '(anonymous)'} ${f.url.replace(/^.*\//, '')}:${f.lineNumber}`;
      self.set(key, (self.get(key) ?? 0) + (dt[i] ?? 0) / 1000);
    });
    return {
      marks: Object.fromEntries(marks.map((m) => [m.name, m.t - nav])),
      top: [...self].sort((a, b) => b[1] - a[1]).slice(0, 15),
      t0,
    };
  } finally {
    await browser.close();
    process.kill(-server.pid, 'SIGTERM');
    rmSync(home, { recursive: true, force: true });
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
function table(runs) {
  const names = new Set(runs.flatMap((r) => Object.keys(r)));
  const rows = [...names].map((n) => [
    n,
    median(runs.map((r) => r[n]).filter((v) => v !== undefined)),
    runs.filter((r) => n in r).length,
  ]);
  rows.sort((a, b) => a[1] - b[1]);
  for (const [n, v, k] of rows)
    console.log(`  ${v.toFixed(0).padStart(6)} ms  ${n}${k < runs.length ? ` (${k}/${runs.length})` : ''}`);
}

const work = mkdtempSync(path.join(tmpdir(), 'vx-profile-startup-'));
try {
  const dist = probedPage(work);
  const display = await startDisplay({ wm: true });
  const runs = [];
  for (let i = 0; i < launches; i++) {
    const home = makeHome(display);
    runs.push(await webkitOnce(home, dist));
    home.remove();
  }
  console.log(`WebKitGTK, bare program over its scheme, cold, medians of ${launches} (ms from spawn):`);
  table(runs);
  if (process.env.VX_PROFILE_CHROMIUM) {
    const c = [];
    let top;
    for (let i = 0; i < launches; i++) {
      const r = await chromiumOnce(dist);
      c.push(r.marks);
      top = r.top;
    }
    console.log(`Chromium, browser mode, medians of ${launches} (ms from navigation):`);
    table(c);
    console.log('  main thread self time, last launch:');
    for (const [k, v] of top) console.log(`    ${v.toFixed(1).padStart(7)} ms  ${k}`);
  }
} finally {
  await cleanup();
  rmSync(work, { recursive: true, force: true });
}

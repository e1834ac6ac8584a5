#!/usr/bin/env node
// History view benchmark on a generated repository of 20,000 commits (topic branches merged every ten commits,
// a tag every 500), with the real native side in browser mode and Debian's Chromium:
//   - time to first rows: from a click on the "Git 日志" tab until the first commit rows are painted, after a
//     fresh page load each time, so nothing is cached; the peer is `git log --graph` of the first 50 commits
//     in the same topological, time-ordered walk;
//   - scrolling through 2,000 rows: a steady scroll of three rows a frame until row 2,000 shows, pages of the
//     log coming in as it goes; frame times with frames not capped to the display's rate, so a frame lasts as
//     long as its work, taken from the frames' own timestamps with no trace running. Frames spent at the end of
//     the list waiting for the next page are counted apart. The peer is the same scroll over 2,000 plain rows
//     drawn once in the same browser, in a box of the list's place and size, under the same resting pointer.
//     Further runs of both, traced, give the main thread's stages per frame.
// The sides run in turns, each after one unmeasured run of its own; the last line says whether the goals (each
// side at most 1.2× its peer) are met, and if not, which measured cost remains.
//
//   node bench/git-history/run.mjs [samples]      (after `make build`)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { connectRaw, launchBrowser, startServer } from '../../tests/e2e/harness.mjs';
import { waitForStart } from '../../tests/e2e/lib/browser.mjs';
import { makeHistoryRepo } from '../../tests/e2e/lib/historyRepo.mjs';
import { answerPicker } from '../../tests/e2e/lib/wait.mjs';

const samples = Number(process.argv[2] ?? 5);
const COMMITS = 20_000;
const ROWS = 2_000;
const STEP = 120; // three rows of 40 px a frame

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const ms = (v) => `${v.toFixed(1)} ms`;

const scratch = mkdtempSync(join(tmpdir(), 'vx-bench-history-'));
const repo = join(scratch, 'history');
let server;
let browser;
let control;
try {
  const env = { ...process.env, HOME: scratch, GIT_CONFIG_NOSYSTEM: '1' };
  const made = Date.now();
  makeHistoryRepo(repo, COMMITS, { env });
  console.log(`generated ${COMMITS} commits in ${((Date.now() - made) / 1000).toFixed(1)} s`);

  server = await startServer();
  browser = await launchBrowser({ args: ['--disable-frame-rate-limit', '--disable-gpu-vsync'] });
  control = await connectRaw(server);
  const { page } = browser;
  const layout = JSON.stringify({
    state: { bottomPanel: { visible: true, width: 0, height: 420, collapsed: false }, bottomActiveTab: 'output' },
    version: 0,
  });

  // Opens the project on a freshly loaded page, with the bottom panel on another tab.
  const openFresh = async (first) => {
    await page.goto(server.url);
    await page.evaluate((v) => localStorage.setItem('vexorin-layout', v), layout);
    await page.reload();
    await waitForStart(page);
    if (first) {
      await page.getByRole('button', { name: '打开项目' }).click();
      await answerPicker(control, repo);
    } else {
      await page
        .getByRole('button', { name: /history/ })
        .first()
        .click();
    }
    await page.getByTestId('title-bar').waitFor();
    await page.getByTestId('output-view').waitFor();
    // Opening a project reads its tree and scans its sources; those calls are let finish first.
    await page.waitForTimeout(1000);
  };

  // From the tab's click to the frame after the first rows are in the document.
  const firstRows = () =>
    page.evaluate(
      () =>
        new Promise((resolve) => {
          const tab = [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent === 'Git 日志');
          const start = performance.now();
          const observer = new MutationObserver(() => {
            if (!document.querySelector('[data-testid="git-commit-row"]')) return;
            observer.disconnect();
            requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
          });
          observer.observe(document.body, { childList: true, subtree: true });
          tab.click();
        }),
    );

  // In turns: a fresh page's first rows, the log command alone over the bridge, the git program; the first
  // round of each is a warm-up (it also brings the repository's files into the page cache).
  const ours = [];
  const native = [];
  const peer = [];
  for (let i = 0; i <= samples; i++) {
    await openFresh(i === 0);
    const t = await firstRows();
    const t0 = performance.now();
    await control.call('git_log', { path: repo, limit: 50 });
    const n = performance.now() - t0;
    const t1 = process.hrtime.bigint();
    execFileSync('git', ['log', '--graph', '--topo-order', '--date-order', '-n', '50', '--format=%h %d %s %an %ad'], {
      cwd: repo,
      env,
      maxBuffer: 1 << 24,
    });
    const p = Number(process.hrtime.bigint() - t1) / 1e6;
    if (i === 0) continue;
    ours.push(t);
    native.push(n);
    peer.push(p);
  }

  // Scrolls the box three rows a frame until `rows` rows lie above its bottom; frames in which the box could
  // not move (it waits for the next page) are kept apart.
  const scrollThrough = (selector, rows) =>
    page.evaluate(
      ({ selector, rows, step, rowHeight }) =>
        new Promise((resolve) => {
          const box = document.querySelector(selector);
          const moving = [];
          let waiting = 0;
          let waitingMs = 0;
          let last = performance.now();
          let before = box.scrollTop;
          const frame = (now) => {
            const took = now - last;
            last = now;
            if (box.scrollTop !== before) moving.push(took);
            else {
              waiting += 1;
              waitingMs += took;
            }
            if (box.scrollTop + box.clientHeight >= rows * rowHeight) {
              resolve({ moving, waiting, waitingMs });
              return;
            }
            before = box.scrollTop;
            box.scrollTop += step;
            requestAnimationFrame(frame);
          };
          requestAnimationFrame((now) => {
            last = now;
            box.scrollTop += step;
            requestAnimationFrame(frame);
          });
        }),
      { selector, rows, step: STEP, rowHeight: 40 },
    );

  // The renderer's main-thread time per frame during a scroll, and its stages, from a trace of its own runs: the
  // frame times above are taken without one. Only the timeline's own events and the thread's tasks are
  // recorded, the same few per frame on both sides (finer categories add an event per element styled or laid
  // out, which would weigh on the side with more elements).
  const cdp = await page.context().newCDPSession(page);
  const traced = async (run) => {
    const events = [];
    const collect = (e) => events.push(...e.value);
    cdp.on('Tracing.dataCollected', collect);
    const complete = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
    await cdp.send('Tracing.start', {
      traceConfig: { includedCategories: ['toplevel', 'devtools.timeline'], excludedCategories: ['*'] },
    });
    const result = await run();
    await cdp.send('Tracing.end');
    await complete;
    cdp.off('Tracing.dataCollected', collect);
    const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
    const tasks = events
      .filter(
        (e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && e.pid === main?.pid && e.tid === main?.tid,
      )
      .sort((a, b) => a.ts - b.ts);
    let cpu = 0;
    let end = -Infinity;
    for (const t of tasks) {
      if (t.ts < end) continue; // nested in the task before
      cpu += (t.tdur ?? t.dur) / 1000;
      end = t.ts + t.dur;
    }
    const frames = result.moving.length + result.waiting;
    // The main thread's stages, per frame; script without the style and layout it forces.
    const on = events.filter((e) => e.ph === 'X' && e.pid === main?.pid && e.tid === main?.tid);
    const named = (name) => on.filter((e) => e.name === name);
    const total = (list) => list.reduce((a, e) => a + (e.tdur ?? e.dur) / 1000, 0);
    const forced = named('UpdateLayoutTree').concat(named('Layout'));
    const calls = named('FunctionCall');
    const inside = forced.filter((f) => calls.some((c) => f.ts >= c.ts && f.ts + f.dur <= c.ts + c.dur));
    const costs = {
      style: total(named('UpdateLayoutTree')) / frames,
      layout: total(named('Layout')) / frames,
      paint: total(named('PrePaint').concat(named('Paint'))) / frames,
      script: (total(calls) - total(inside)) / frames,
    };
    return { cpuPerFrame: cpu / frames, costs };
  };
  // The peer: 2,000 rows of the same height, each with a line of text and a drawn lane, all in the document,
  // in a box of the history list's own place and size over it; hidden while the view scrolls.
  const listBox = await page.getByTestId('git-log-list').boundingBox();
  await page.evaluate(
    ({ rows, box: b }) => {
      const box = document.createElement('div');
      box.id = 'plain-list';
      box.style.cssText =
        `position:fixed;left:${b.x}px;top:${b.y}px;width:${b.width}px;height:${b.height}px;overflow-y:auto;` +
        'z-index:9999;background:#1e1e1e;display:none';
      const parts = [];
      for (let i = 0; i < rows + 20; i++)
        parts.push(
          `<div style="height:40px;display:flex;align-items:center;color:#ccc;font:12px sans-serif">` +
            `<svg width="28" height="40"><path d="M 7 0 L 7 40" stroke="#4ec9b0" stroke-width="1.5"/>` +
            `<circle cx="7" cy="20" r="3.5" fill="#4ec9b0"/></svg>提交 ${i} · 作者 · 2026-01-01 10:00</div>`,
        );
      box.innerHTML = parts.join('');
      document.body.appendChild(box);
    },
    { rows: ROWS, box: listBox },
  );
  // The pointer rests at one place over the middle of both lists, as it does for a scroll by the wheel.
  await page.mouse.move(listBox.x + listBox.width / 2, listBox.y + listBox.height / 2);
  const side = async (plain, trace = false) => {
    await page.evaluate((plain) => {
      document.getElementById('plain-list').style.display = plain ? 'block' : 'none';
      document.getElementById('plain-list').scrollTop = 0;
      document.querySelector('[data-testid="git-log-list"]').scrollTop = 0;
    }, plain);
    await page.waitForTimeout(300);
    const run = () => scrollThrough(plain ? '#plain-list' : '[data-testid="git-log-list"]', ROWS);
    return trace ? traced(run) : run();
  };
  // The first round loads the log's pages and is a warm-up of both sides; the next ones are timed, in turns,
  // and then traced, in turns.
  const rounds = Math.max(2, Math.ceil(samples / 2));
  const scrolls = { ours: [], plain: [] };
  const traces = { ours: [], plain: [] };
  const firstScroll = await side(false);
  await side(true);
  for (let i = 0; i < rounds; i++) {
    scrolls.ours.push(await side(false));
    scrolls.plain.push(await side(true));
  }
  for (let i = 0; i < rounds; i++) {
    traces.ours.push(await side(false, true));
    traces.plain.push(await side(true, true));
  }
  const merged = (runs, traced) => ({
    moving: runs.flatMap((r) => r.moving),
    waiting: runs.reduce((a, r) => a + r.waiting, 0),
    waitingMs: runs.reduce((a, r) => a + r.waitingMs, 0),
    cpuPerFrame: traced.reduce((a, r) => a + r.cpuPerFrame, 0) / traced.length,
    costs: Object.fromEntries(
      Object.keys(traced[0].costs).map((k) => [k, traced.reduce((a, r) => a + r.costs[k], 0) / traced.length]),
    ),
  });
  const scroll = merged(scrolls.ours, traces.ours);
  const plain = merged(scrolls.plain, traces.plain);

  const loaded = await page.getByTestId('git-log-count').innerText();
  const first = median(ours) / median(peer);
  console.log(
    `load average ${loadavg()
      .map((v) => v.toFixed(1))
      .join(' ')}`,
  );
  console.log(`time to first rows, median of ${samples} fresh page loads in turns with the peer (${COMMITS} commits):`);
  console.log(`  history view            ${ms(median(ours))}   (${ours.map((v) => v.toFixed(0)).join(' ')})`);
  console.log(`    of which git_log alone ${ms(median(native))}   (${native.map((v) => v.toFixed(0)).join(' ')})`);
  console.log(`  git log --graph -n 50   ${ms(median(peer))}   (${peer.map((v) => v.toFixed(0)).join(' ')})`);
  console.log(`  ratio ${first.toFixed(2)}×`);
  console.log(
    `scroll through ${ROWS} rows, ${STEP} px a frame, frames uncapped, ${rounds} runs a side in turns after a ` +
      `warm-up (log loaded: ${loaded}; the warm-up waited ${firstScroll.waiting} frames, ` +
      `${ms(firstScroll.waitingMs)}, for pages), untraced; the main thread's time from ${rounds} traced runs more:`,
  );
  const line = (name, r) =>
    `  ${name} frame p50 ${ms(quantile(r.moving, 0.5))}, p95 ${ms(quantile(r.moving, 0.95))}, ` +
    `max ${ms(Math.max(...r.moving))} over ${r.moving.length} frames; ` +
    `${r.waiting} frames (${ms(r.waitingMs)}) waiting for a page; main thread ${ms(r.cpuPerFrame)} a frame ` +
    `(${Object.entries(r.costs)
      .map(([k, v]) => `${k} ${v.toFixed(2)}`)
      .join(', ')})`;
  console.log(line('history view ', scroll));
  console.log(line('plain rows   ', plain));
  const p95 = quantile(scroll.moving, 0.95) / quantile(plain.moving, 0.95);
  console.log(
    `  ratio p95 ${p95.toFixed(2)}×, p50 ${(quantile(scroll.moving, 0.5) / quantile(plain.moving, 0.5)).toFixed(2)}×, ` +
      `main thread ${(scroll.cpuPerFrame / plain.cpuPerFrame).toFixed(2)}×`,
  );

  // What remains when a goal is not met: for the first rows, the log command against the page's own part; for
  // the scroll, the per-frame stage that costs the most over the plain rows.
  const remains = [];
  if (first > 1.2) {
    const page = median(ours) - median(native);
    remains.push(
      `first rows ${first.toFixed(2)}× (git_log ${ms(median(native))} against the peer's ${ms(median(peer))}, ` +
        `the page's own part ${ms(page)})`,
    );
  }
  if (p95 > 1.2) {
    const extra = Object.keys(scroll.costs)
      .map((k) => [k, scroll.costs[k] - plain.costs[k]])
      .sort((a, b) => b[1] - a[1])
      .slice(0, 3)
      .map(([k, v]) => `${k} +${v.toFixed(2)} ms`);
    remains.push(`scroll p95 ${p95.toFixed(2)}× (a frame costs the view over the plain rows: ${extra.join(', ')})`);
  }
  console.log(
    remains.length === 0
      ? 'goals met: first rows and scroll p95 each at most 1.2× the peer'
      : `goal not met: ${remains.join('; ')}`,
  );
} finally {
  control?.close();
  await browser?.close();
  await server?.stop();
  rmSync(scratch, { recursive: true, force: true });
}

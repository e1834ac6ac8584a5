// Typing into a 5,000-line 岚枢 file in Chromium: for each keystroke, the time from the key event to the next
// painted frame (the key's timestamp to a task queued in the first animation frame after it), p50 and p95.
// Ours: the IDE in browser mode with the real native side, the file open in its editor tab in a compiled
// project, so every key goes through the editor, the tab model, the highlighter, the notices to both compiler
// copies and the lint schedule (each turn ends with a pause long enough for the per-file lint and the outline).
// The peer, in the same run and the same browser: the same text in a bare editor of the same library version (its
// own prebuilt bundle) and of the same size as ours, with nothing around it, drawn with the IDE's default editor
// font settings and web fonts; it shows the text plain, where ours colours it. It scrolls without animation: ours
// animates scrolls, but its build of the library takes a one-key sideways step at once (frontend/vite.config.ts),
// which the prebuilt bundle would animate.
// Both pages stay open and take turns of 25 keys, the side that goes first alternating, after one warm-up turn
// each. Goal: ours p50 and p95 at most 1.2× the bare editor's.
// With VX_PROFILE=1, one more turn of each side after the counted ones runs under Chromium's profiler and the
// busiest functions of the main thread are printed.
//   node bench/editor-typing/run.mjs [keys per side]   (default 200)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { withBareEditor } from '../lib/bare_editor.mjs';
import { loadAverage, ms, percentile, vxFile, withIdeProject } from '../lib/editor_bench.mjs';
import { launchBrowser } from '../../tests/e2e/harness.mjs';
import { openFromTree } from '../../tests/e2e/lib/editorPage.mjs';
import { until } from '../../tests/e2e/lib/wait.mjs';
import { printCpuProfile, startCpuProfile, startTimelineTrace } from '../lib/cpu_profile.mjs';

const keys = Number(process.argv[2] ?? 200);
const TURN = 25;
const TRACED = 50;
const LINES = 5000;
const FILE = '基准/大文件.vx';

const text = vxFile(LINES);

// Records, in the page, each key's time to the first frame painted after it.
const MEASURE = () => {
  window.__keyToFrame = [];
  window.addEventListener(
    'keydown',
    (e) => {
      const start = e.timeStamp;
      requestAnimationFrame(() => {
        const after = new MessageChannel();
        after.port1.onmessage = () => {
          window.__keyToFrame.push(performance.now() - start);
          window.__frameIn?.();
        };
        after.port2.postMessage(null);
      });
    },
    true,
  );
};

// Puts the cursor on a comment line of its own at the end of the text, the pointer resting over the text as after
// a click into it (each key's new layout then makes the browser tell the editor of the pointer again, on both
// sides).
async function prepare(page, editorSelector) {
  await page.locator(`${editorSelector} .view-lines`).click();
  await page.evaluate(MEASURE);
  await page.keyboard.press('Control+End');
  await page.keyboard.type('\n// ');
  await page.waitForTimeout(1000);
}

// One turn: `count` keys at the end of the text, each after the last one's frame, then the pause that lets the
// IDE lint the file; answers the turn's figures.
// `keysDone` is called once the last key's frame is in, before the pause.
async function turn(page, count, first, keysDone) {
  await page.bringToFront();
  await page.evaluate(() => (window.__keyToFrame = []));
  for (let i = 0; i < count; i++) {
    await page.keyboard.type('abcdefghijklmnopqrstuvwxyz'[(first + i) % 26]);
    // Told by the page, not polled: a polling check would run in the frames measured.
    await page.evaluate(
      (n) =>
        window.__keyToFrame.length >= n ||
        new Promise((done) => (window.__frameIn = () => window.__keyToFrame.length >= n && done())),
      i + 1,
    );
    await page.waitForTimeout(40);
  }
  await keysDone?.();
  await page.waitForTimeout(700);
  return page.evaluate(() => window.__keyToFrame);
}

async function bothSides(ide, bare) {
  await prepare(ide, '[data-testid="code-editor"] .monaco-editor');
  await prepare(bare, '#e .monaco-editor');
  const sides = { ours: { page: ide, times: [] }, peer: { page: bare, times: [] } };
  // The warm-up turn of each side is not counted.
  await turn(ide, TURN, 0);
  await turn(bare, TURN, 0);
  for (let done = 0, round = 0; done < keys; done += TURN, round++) {
    const count = Math.min(TURN, keys - done);
    const order = round % 2 === 0 ? ['ours', 'peer'] : ['peer', 'ours'];
    for (const name of order) sides[name].times.push(...(await turn(sides[name].page, count, done)));
  }
  // The main thread's own time per key, from a traced turn of each side (keys only, the pause left out): less
  // noisy than the latencies on a loaded machine.
  for (const [name, side] of Object.entries(sides)) {
    const stop = await startTimelineTrace(side.page);
    let traced;
    await turn(side.page, TRACED, 0, async () => (traced = await stop()));
    side.traced = traced;
  }
  const perKey = (v) => `${(v / TRACED).toFixed(2)} ms`;
  const frames = ({ traced }) => ((traced.counts.get('ProxyMain::BeginMainFrame') ?? 0) / TRACED).toFixed(1);
  console.log(
    `main thread per key, traced turn of ${TRACED}: ours ${perKey(sides.ours.traced.ms)} in ${frames(sides.ours)} frames, peer ${perKey(sides.peer.traced.ms)} in ${frames(sides.peer)}`,
  );
  // The events that take the most of either side, each side's self time per key.
  const of = (side) => new Map(side.traced.byEvent);
  const [ours, peer] = [of(sides.ours), of(sides.peer)];
  const names = [...new Set([...ours.keys(), ...peer.keys()])];
  const most = (name) => Math.max(ours.get(name) ?? 0, peer.get(name) ?? 0);
  for (const name of names.sort((a, b) => most(b) - most(a)).slice(0, 16))
    console.log(
      `  ${name.padEnd(48)} ${perKey(ours.get(name) ?? 0).padStart(9)} ${perKey(peer.get(name) ?? 0).padStart(9)}`,
    );
  if (process.env.VX_PROFILE === '1')
    for (const [name, { page }] of Object.entries(sides)) {
      const stop = await startCpuProfile(page);
      await turn(page, TURN * 2, 0);
      printCpuProfile(`${name}, profiled turn of ${TURN * 2} keys`, await stop());
    }
  return [sides.ours.times, sides.peer.times];
}

const scratch = mkdtempSync(join(tmpdir(), 'vexorin-bench-typing-'));
const browser = await launchBrowser({ width: 1280, height: 800 });
try {
  console.log(
    `typing ${keys} characters a side at the end of a ${LINES}-line .vx file (${text.length} characters), in turns of ${TURN}`,
  );
  const [mine, theirs] = await withIdeProject(
    browser,
    join(scratch, '基准项目'),
    { [FILE]: text },
    async (ide, logs) => {
      await openFromTree(ide, FILE);
      await until(() => logs.includes('[VexorinStore] 主线程编译器初始化完成'), 'the compiled project', 60000);
      await ide.waitForTimeout(2000); // the project-wide lint after the compile
      // The bare editor gets the size of ours, so both scroll sideways at the same keys.
      const size = await ide.evaluate(() => {
        const box = document.querySelector('[data-testid="code-editor"] .monaco-editor').getBoundingClientRect();
        return JSON.stringify({ width: Math.round(box.width), height: Math.round(box.height) });
      });
      return withBareEditor(
        browser,
        `const text = await (await fetch('/__bench__/text')).text();
  const { width, height } = await (await fetch('/__bench__/size')).json();
  const box = document.getElementById('e');
  Object.assign(box.style, { width: width + 'px', height: height + 'px' });
  // The glyphs of the text are there before the editor measures its font.
  await Promise.all([document.fonts.load("14px 'Noto Sans Mono'", text), document.fonts.load("14px 'Noto Sans SC'", text)]);
  // The IDE's defaults (frontend/base/layoutStore.ts, as frontend/editor/editorOptions.ts hands them on).
  window.editor = monaco.editor.create(box, { value: text, language: 'plaintext', theme: 'vs-dark',
    fontSize: 14, lineHeight: 22.4, fontFamily: "'Noto Sans Mono', 'Noto Sans SC', 'Noto Sans Mono', 'Consolas', monospace",
    fontWeight: '400', fontLigatures: true, letterSpacing: 0, automaticLayout: true });
  window.editor.focus();
  window.ready = true;`,
        { text, size },
        (bare) => bothSides(ide, bare),
        { fonts: ['noto-sans-mono', 'noto-sans-sc'] },
      );
    },
  );
  const row = (name, list) =>
    console.log(
      `${name.padEnd(44)} p50 ${ms(percentile(list, 50)).padStart(9)}   p95 ${ms(percentile(list, 95)).padStart(9)}   max ${ms(Math.max(...list)).padStart(9)}`,
    );
  row('ours: IDE editor tab, diagnostics on', mine);
  row('peer: bare editor of the same library', theirs);
  const ratio = (p) => percentile(mine, p) / percentile(theirs, p);
  console.log(`machine load average during the run: ${loadAverage()}`);
  console.log(
    `goal: ours p50 and p95 ≤ 1.2× the bare editor's — p50 ${ratio(50).toFixed(2)}×, p95 ${ratio(95).toFixed(2)}×: ${
      ratio(50) <= 1.2 && ratio(95) <= 1.2 ? 'met' : 'not met'
    }`,
  );
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}

// Typing into a 5,000-line 岚枢 file in Chromium: for each of 200 keystrokes, the time from the key event to the
// next painted frame (the key's timestamp to a task queued in the first animation frame after it), p50 and p95.
// Ours: the IDE in browser mode with the real native side, the file open in its editor tab in a compiled
// project, so every key goes through the editor, the tab model, both compiler copies and the lint schedule
// (pauses let the per-file lint run). The peer, in the same run and the same browser: the same text in a bare
// editor of the same library version (its own prebuilt bundle), with nothing around it. Goal: ours p50 and p95
// at most 1.2× the bare editor's.
//   node bench/editor-typing/run.mjs [keys]   (default 200)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { withBareEditor } from '../lib/bare_editor.mjs';
import { loadAverage, ms, percentile, vxFile, withIdeProject } from '../lib/editor_bench.mjs';
import { launchBrowser } from '../../tests/e2e/harness.mjs';
import { openFromTree } from '../../tests/e2e/lib/editorPage.mjs';
import { until } from '../../tests/e2e/lib/wait.mjs';

const keys = Number(process.argv[2] ?? 200);
const LINES = 5000;
const FILE = '基准/大文件.vx';

const text = vxFile(LINES);
const typed = Array.from({ length: keys }, (_, i) => 'abcdefghijklmnopqrstuvwxyz'[i % 26]);

// Records, in the page, each key's time to the first frame painted after it.
const MEASURE = () => {
  window.__keyToFrame = [];
  window.addEventListener(
    'keydown',
    (e) => {
      const start = e.timeStamp;
      requestAnimationFrame(() => {
        const after = new MessageChannel();
        after.port1.onmessage = () => window.__keyToFrame.push(performance.now() - start);
        after.port2.postMessage(null);
      });
    },
    true,
  );
};

// Types at the end of the text, one key at a time; every 25 keys a pause long enough for the per-file lint.
async function typeKeys(page) {
  await page.evaluate(MEASURE);
  await page.keyboard.press('Control+End');
  await page.keyboard.type('\n// ');
  await page.waitForTimeout(1000);
  await page.evaluate(() => (window.__keyToFrame = []));
  for (let i = 0; i < typed.length; i++) {
    await page.keyboard.type(typed[i]);
    await page.waitForFunction((n) => window.__keyToFrame.length >= n, i + 1);
    await page.waitForTimeout((i + 1) % 25 === 0 ? 700 : 40);
  }
  return page.evaluate(() => window.__keyToFrame);
}

function ours(browser, scratch) {
  return withIdeProject(browser, join(scratch, '基准项目'), { [FILE]: text }, async (page, logs) => {
    await openFromTree(page, FILE);
    await until(() => logs.includes('[VexorinStore] 主线程编译器初始化完成'), 'the compiled project', 60000);
    await page.waitForTimeout(2000); // the project-wide lint after the compile
    await page.locator('[data-testid="code-editor"] .view-lines').click();
    return typeKeys(page);
  });
}

// The library's own prebuilt bundle, served from loopback with a page that makes one editor with the text.
function peer(browser) {
  return withBareEditor(
    browser,
    `const text = await (await fetch('/__bench__/text')).text();
  window.editor = monaco.editor.create(document.getElementById('e'), { value: text, language: 'plaintext',
    theme: 'vs-dark', fontSize: 14, lineHeight: 22.4, automaticLayout: true });
  window.editor.focus();
  window.ready = true;`,
    { text },
    typeKeys,
  );
}

const scratch = mkdtempSync(join(tmpdir(), 'vexorin-bench-typing-'));
const browser = await launchBrowser({ width: 1280, height: 800 });
try {
  console.log(`typing ${keys} characters at the end of a ${LINES}-line .vx file (${text.length} characters)`);
  const mine = await ours(browser, scratch);
  const theirs = await peer(browser);
  const row = (name, list) =>
    console.log(
      `${name.padEnd(44)} p50 ${ms(percentile(list, 50)).padStart(9)}   p95 ${ms(percentile(list, 95)).padStart(9)}   max ${ms(Math.max(...list)).padStart(9)}`,
    );
  row('ours: IDE editor tab, diagnostics on', mine);
  row('peer: bare editor of the same library', theirs);
  const within = (p) => percentile(mine, p) <= 1.2 * percentile(theirs, p);
  console.log(
    `goal: ours p50 and p95 ≤ 1.2× the bare editor's — p50 ${(percentile(mine, 50) / percentile(theirs, 50)).toFixed(2)}×, p95 ${(
      percentile(mine, 95) / percentile(theirs, 95)
    ).toFixed(2)}×: ${within(50) && within(95) ? 'met' : 'not met'}`,
  );
  console.log(`machine load average during the run: ${loadAverage()}`);
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}

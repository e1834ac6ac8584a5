// Typing into a 5,000-line 岚枢 file in Chromium: for each of 200 keystrokes, the time from the key event to the
// next painted frame (the key's timestamp to a task queued in the first animation frame after it), p50 and p95.
// Ours: the IDE in browser mode with the real native side, the file open in its editor tab in a compiled
// project, so every key goes through the editor, the tab model, both compiler copies and the lint schedule
// (pauses let the per-file lint run). The peer, in the same run and the same browser: the same text in a bare
// editor of the same library version (its own prebuilt bundle), with nothing around it. Goal: ours p95 < 16 ms.
//   node bench/editor-typing/run.mjs [keys]   (default 200)
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { classText } from '../lib/account_class.mjs';
import { serveBareEditor } from '../lib/bare_editor.mjs';
import { connectRaw, launchBrowser, ROOT, startServer } from '../../tests/e2e/harness.mjs';
import { waitForStart } from '../../tests/e2e/lib/browser.mjs';
import { answerPicker, until } from '../../tests/e2e/lib/wait.mjs';

const keys = Number(process.argv[2] ?? 200);
const LINES = 5000;
const FILE = '基准/大文件.vx';

function bigFile() {
  let text = '包名 基准\n\n';
  for (let k = 0; text.split('\n').length + 56 <= LINES; ++k) text += classText(`账户${k}`) + '\n';
  while (text.split('\n').length <= LINES) text += '\n';
  return text;
}
const text = bigFile();
const typed = Array.from({ length: keys }, (_, i) => 'abcdefghijklmnopqrstuvwxyz'[i % 26]);

const percentile = (list, p) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
};
const ms = (v) => `${v.toFixed(1)} ms`;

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

async function ours(browser, scratch) {
  const project = join(scratch, '基准项目');
  mkdirSync(join(project, '基准'), { recursive: true });
  cpSync(join(ROOT, 'tests', 'fixtures', '基本库'), join(project, '基本库'), { recursive: true });
  writeFileSync(join(project, FILE), text);
  const server = await startServer();
  const control = await connectRaw(server);
  const page = await browser.context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  try {
    await page.goto(server.url);
    await waitForStart(page);
    await page.getByRole('button', { name: '打开项目' }).click();
    await answerPicker(control, project);
    await page.locator('[role="treeitem"][data-id="基准"] > *').first().click();
    await page.locator(`[role="treeitem"][data-id="${FILE}"] > *`).first().click();
    await page.locator('[data-testid="code-editor"] .view-lines').waitFor({ timeout: 60000 });
    await until(() => logs.includes('[VexorinStore] 主线程编译器初始化完成'), 'the compiled project', 60000);
    await page.waitForTimeout(2000); // the project-wide lint after the compile
    await page.locator('[data-testid="code-editor"] .view-lines').click();
    return await typeKeys(page);
  } finally {
    await page.close();
    control.close();
    await server.stop();
  }
}

// The library's own prebuilt bundle, served from loopback with a page that makes one editor with the text.
async function peer(browser) {
  const server = await serveBareEditor(
    `const text = await (await fetch('/__bench__/text')).text();
  window.editor = monaco.editor.create(document.getElementById('e'), { value: text, language: 'plaintext',
    theme: 'vs-dark', fontSize: 14, lineHeight: 22.4, automaticLayout: true });
  window.editor.focus();
  window.ready = true;`,
    { text },
  );
  const tab = await browser.context.newPage();
  try {
    await tab.goto(server.url);
    await tab.waitForFunction(() => window.ready === true, null, { timeout: 60000 });
    await tab.locator('.view-lines').click();
    return await typeKeys(tab);
  } finally {
    await tab.close();
    server.close();
  }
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
  console.log(`goal: ours p95 under 16 ms — ${percentile(mine, 95) < 16 ? 'met' : 'not met'}`);
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`machine load average during the run: ${load}`);
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}

// Colouring 岚枢 files in the editor, in Chromium. Two figures:
// - open: a 10,000-line .vx file from the click on its tab to the first painting of the whole file's colours;
// - re-analysis: typing 100 characters into a 5,000-line file, the time each keystroke's analysis takes (p50, p95).
// Ours: the IDE in browser mode with the real native side; the highlighting engine (loaded while a first file is
// opened) analyses and the highlighter paints, timed through the page's highlight probe. The peer, in the same
// run and browser: a bare editor of the same library (its prebuilt bundle) with a tokenizer grammar written after
// the same 岚枢 description, timed as its tokenization of every line (open) and the re-tokenization an edit
// leaves (each keystroke). Goal: ours re-analysis p95 under 8 ms.
//   node bench/editor-highlight/run.mjs [keys]   (default 100)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { withBareEditor } from '../lib/bare_editor.mjs';
import { loadAverage, ms, percentile, vxFile, withIdeProject } from '../lib/editor_bench.mjs';
import { launchBrowser } from '../../tests/e2e/harness.mjs';
import { openFromTree } from '../../tests/e2e/lib/editorPage.mjs';

const keys = Number(process.argv[2] ?? 100);

const big = vxFile(10000);
const medium = vxFile(5000);
const typed = Array.from({ length: keys }, (_, i) => 'abcdefghijklmnopqrstuvwxyz'[i % 26]);

async function waitFor(page, fn, arg, what, timeout = 120000) {
  try {
    await page.waitForFunction(fn, arg, { timeout });
  } catch {
    throw new Error('timed out waiting for ' + what);
  }
}

// Types at the end of the shown text, one key at a time.
async function typeKeys(page) {
  await page.keyboard.press('Control+End');
  await page.keyboard.type('\n// ');
  await page.waitForTimeout(500);
  for (const key of typed) {
    await page.keyboard.type(key);
    await page.waitForTimeout(40);
  }
  await page.waitForTimeout(500);
}

function ours(browser, scratch) {
  const files = { '基准/大.vx': big, '基准/中.vx': medium };
  return withIdeProject(browser, join(scratch, '基准项目'), files, async (page) => {
    await page.evaluate(() => {
      const p = (window.__vexorinHighlightProbe = { analyses: [], paints: [] });
      p.onAnalysis = (took, lines) => p.analyses.push({ took, lines });
      p.onPaint = (lines) => p.paints.push({ at: performance.now(), lines });
    });
    // The first file loads the engine.
    await openFromTree(page, '基准/中.vx');
    await waitFor(page, () => window.__vexorinHighlightProbe.paints.length > 0, null, 'the first colours');
    const entry = page.locator('[role="treeitem"][data-id="基准/大.vx"] > *').first();
    const painted = await page.evaluate(() => window.__vexorinHighlightProbe.paints.length);
    const clicked = await page.evaluate(() => performance.now());
    await entry.click();
    await waitFor(
      page,
      (n) => window.__vexorinHighlightProbe.paints.slice(n).some((p) => p.lines >= 10000),
      painted,
      'the big file coloured',
    );
    const open = await page.evaluate(
      ([n, t]) => window.__vexorinHighlightProbe.paints.slice(n).find((p) => p.lines >= 10000).at - t,
      [painted, clicked],
    );
    await page.locator('[data-tab-id="基准/中.vx"]').click();
    await page.locator('[data-testid="code-editor"][data-file="基准/中.vx"] .view-lines').click();
    const before = await page.evaluate(() => window.__vexorinHighlightProbe.analyses.length);
    await typeKeys(page);
    const analyses = await page.evaluate(
      (n) => window.__vexorinHighlightProbe.analyses.slice(n).map((a) => a.took),
      before,
    );
    return { open, analyses };
  });
}

// The peer's grammar: the 岚枢 description's rules as the editor library's tokenizer states.
const PEER_GRAMMAR = String.raw`{
  keywords: ['包名','类','继承','变量','常量','方法','属性写','属性读','属性','定义事件','事件','结束','为','真','假','空',
    '本对象','父对象','变体型','如果','且','或','则','否则','假如','是','循环','跳过循环','退出循环','订阅事件','属于','返回',
    '创建','等待'],
  tokenizer: {
    root: [
      [/(类|创建)([ \t]+)([\u4e00-\u9fa5\w$]+)/, ['keyword', '', 'type']],
      [/(变量)([ \t]+)([\u4e00-\u9fa5\w$]+)/, ['keyword', '', 'variable']],
      [/(@)([ \t]*)([\u4e00-\u9fa5\w$]+)/, ['delimiter', '', 'annotation']],
      [/([\u4e00-\u9fa5\w$]+)(<)([\u4e00-\u9fa5\w$]+)(>)/, ['type', 'delimiter', 'type', 'delimiter']],
      [/([\u4e00-\u9fa5\w$]+)([ \t]*)(\()/, ['method', '', 'delimiter']],
      [/\/\/.*$/, 'comment'],
      [/\/\*/, 'comment', '@comment'],
      [/\[\[/, 'string', '@longString'],
      [/"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'/, 'string'],
      [/\d*\.?\d+(?:[eE][+-]?\d+)?[fFdD]?/, 'number'],
      [/[\u4e00-\u9fa5\w$]+/, { cases: { '@keywords': 'keyword', '@default': 'identifier' } }],
      [/[.()\[\]?@%+\-*/<>=,{}:]/, 'delimiter'],
    ],
    comment: [[/\*\//, 'comment', '@pop'], [/./, 'comment']],
    longString: [[/\]\]/, 'string', '@pop'], [/./, 'string']],
  },
}`;

function peer(browser) {
  return withBareEditor(
    browser,
    `monaco.languages.register({ id: 'vexorin' });
  monaco.languages.setMonarchTokensProvider('vexorin', ${PEER_GRAMMAR});
  const fetchText = async (name) => (await fetch('/__bench__/' + name)).text();
  const bigText = await fetchText('big');
  const mediumText = await fetchText('medium');
  window.editor = monaco.editor.create(document.getElementById('e'), { value: '', language: 'vexorin',
    theme: 'vs-dark', fontSize: 14, lineHeight: 22.4, automaticLayout: true });
  const tokenizeAll = (model) => (model.tokenization ?? model).forceTokenization(model.getLineCount());
  const started = performance.now();
  const model = monaco.editor.createModel(bigText, 'vexorin');
  window.editor.setModel(model);
  tokenizeAll(model);
  await new Promise((r) => requestAnimationFrame(r));
  window.open = performance.now() - started;
  const second = monaco.editor.createModel(mediumText, 'vexorin');
  window.editor.setModel(second);
  tokenizeAll(second);
  window.analyses = [];
  second.onDidChangeContent(() => {
    const t = performance.now();
    tokenizeAll(second);
    window.analyses.push(performance.now() - t);
  });
  window.editor.focus();
  window.ready = true;`,
    { big, medium },
    async (tab) => {
      const open = await tab.evaluate(() => window.open);
      await typeKeys(tab);
      return { open, analyses: await tab.evaluate(() => window.analyses) };
    },
  );
}

const scratch = mkdtempSync(join(tmpdir(), 'vexorin-bench-highlight-'));
const browser = await launchBrowser({ width: 1280, height: 800 });
try {
  console.log(
    `open: a ${big.split('\n').length}-line .vx file; re-analysis: ${keys} keys into a ${medium.split('\n').length}-line one`,
  );
  const mine = await ours(browser, scratch);
  const theirs = await peer(browser);
  const row = (name, r) =>
    console.log(
      `${name.padEnd(46)} open ${ms(r.open).padStart(10)}   per key p50 ${ms(percentile(r.analyses, 50)).padStart(9)}   p95 ${ms(percentile(r.analyses, 95)).padStart(9)}   (${r.analyses.length} analyses)`,
    );
  row('ours: IDE editor, highlighting engine', mine);
  row('peer: bare editor, tokenizer grammar', theirs);
  console.log(`goal: ours re-analysis p95 under 8 ms — ${percentile(mine.analyses, 95) < 8 ? 'met' : 'not met'}`);
  console.log(`machine load average during the run: ${loadAverage()}`);
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}

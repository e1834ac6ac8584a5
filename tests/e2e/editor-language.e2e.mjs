// 岚枢 language features end to end: the real native side in browser mode, the real worker and both modules in
// Chromium, and a fixture project with the repository's standard library. The tests run in order on one page:
// the engine's colours, completion, hover, go to definition (F12, Ctrl+click), smart enter, rename, formatting,
// and the colours again in the light theme.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, startServer } from './harness.mjs';
import { openWithLayout } from './lib/browser.mjs';
import { openCompiledProject, openFromTree, shownFile, shownText } from './lib/editorPage.mjs';
import { leaveSettings, openSettings, showSection } from './lib/settings.mjs';
import { until } from './lib/wait.mjs';

const LIBRARY = join(import.meta.dirname, '..', 'fixtures', '基本库');
const FILLER = Array.from({ length: 60 }, (_, i) => `\t// 第 ${i + 1} 行`).join('\n');
// Lines (1-based): 2 the class comment, 4 the switch, 5 a standard-library type, 7 a call, 9 an empty line in a
// method body, 71 the called method, 72–74 a local and its uses.
const MAIN = `包名 演示
// 类说明 <img src=x onerror="window.__pwned=1"> 完
类 主程序
	变量 标志 : 逻辑型 = 真
	变量 名字 : 文本 = "甲"
	方法 开始()
		变量 结果 = 计算(3)
		标志 = 假
\t\t
	结束 方法
${FILLER}
	方法 计算(次数 : 整数) : 整数
		变量 总和 : 整数 = 0
		总和 = 总和 + 次数
		返回 总和
	结束 方法
结束 类
`;
const TIDY = `包名 演示
类 乱
	方法 试(甲 : 整数) : 整数
		如果 甲 > 1 则
			返回 甲
		结束 如果
		返回 0
	结束 方法
结束 类
`;
const MESSY = TIDY.replace(/^\t+/gm, '');

let scratch;
let server;
let browser;
let control;
let page;

const textarea = () => page.locator('[data-testid="code-editor"] textarea');
const cursorText = () => page.getByText(/^行 \d+, 列 \d+/).textContent();

// Moves the cursor with the editor's go-to-line box, which takes a drawn column (a tab reaches the next stop of
// two, a wide character takes two) and shows the character column in the status bar.
async function goTo(line, column, source = MAIN) {
  let drawn = 0;
  for (const ch of source.split('\n')[line - 1].slice(0, column - 1))
    drawn = ch === '\t' ? drawn + 2 - (drawn % 2) : drawn + (/[\u2e80-\u9fff\uff00-\uffef]/.test(ch) ? 2 : 1);
  await textarea().focus();
  await page.keyboard.press('Control+G');
  await page.keyboard.type(`${line}:${drawn + 1}`);
  await page.keyboard.press('Enter');
  await until(async () => (await cursorText()) === `行 ${line}, 列 ${column}`, `the cursor at ${line}:${column}`);
}

// The computed colour and weight of the first drawn piece of text that carries a highlight class and is exactly
// `text` (with `within`, contains it). Found and measured in one evaluation: the editor redraws lines at any
// time, and a span it has dropped has no computed style.
const drawnStyle = (text, { within = false } = {}) =>
  page.evaluate(
    ([wanted, within]) =>
      [...document.querySelectorAll('[data-testid="code-editor"] .view-line span span')]
        .filter((s) => {
          const shown = s.textContent.replace(/\u00a0/g, ' ');
          return (within ? shown.includes(wanted) : shown === wanted) && /\bwhl-\d+/.test(s.className);
        })
        .map((s) => {
          const style = getComputedStyle(s);
          return { color: style.color, bold: Number(style.fontWeight) >= 700 };
        })[0] ?? null,
    [text, within],
  );

const suggestions = () =>
  page.locator('.suggest-widget .monaco-list-row .label-name').evaluateAll((rows) => rows.map((r) => r.textContent));

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-language-e2e-'));
  const project = join(scratch, '语言项目');
  mkdirSync(join(project, 'src'), { recursive: true });
  cpSync(LIBRARY, join(project, '基本库'), { recursive: true });
  writeFileSync(join(project, 'src', '主程序.vx'), MAIN);
  writeFileSync(join(project, 'src', '乱.vx'), MESSY);

  server = await startServer();
  browser = await launchBrowser();
  control = await connectRaw(server);
  page = browser.page;
  await openWithLayout(page, server.url, { editorSettings: { autoSave: false } });
  await openCompiledProject(browser, control, project);
  await openFromTree(page, 'src/主程序.vx');
});

after(async () => {
  control?.close();
  await browser?.close();
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test('keywords, strings and comments carry the description’s colours', async () => {
  // Lines are drawn and coloured in batches: wait until every piece asked about is drawn with its class.
  const pieces = ['类', '"甲"', '// 第 1 行'];
  await until(
    async () => (await Promise.all(pieces.map((piece) => drawnStyle(piece)))).every((s) => s !== null),
    'coloured text',
  );
  assert.deepEqual(await drawnStyle('类'), { color: 'rgb(86, 156, 214)', bold: true });
  assert.deepEqual(await drawnStyle('"甲"'), { color: 'rgb(189, 99, 197)', bold: false });
  assert.deepEqual(await drawnStyle('// 第 1 行'), { color: 'rgb(96, 174, 111)', bold: false });
  assert.ok(browser.logs.some((l) => l.startsWith('[HighlightEngine] 初始化完成')));
});

// The colour of the first highlighted piece of drawn text that contains `text`.
const colourAround = async (text) => (await drawnStyle(text, { within: true }))?.color ?? null;

test('an edit repaints the lines it changes: a comment opened above colours the lines below, and closes again', async () => {
  const COMMENT = 'rgb(96, 174, 111)';
  await goTo(5, 1);
  await page.keyboard.type('/*');
  await until(async () => (await colourAround('标志 = 假')) === COMMENT, 'line 8 inside the opened comment');
  assert.deepEqual(await drawnStyle('类'), { color: 'rgb(86, 156, 214)', bold: true });
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await until(async () => (await colourAround('标志 = 假')) !== COMMENT, 'line 8 out of the comment again');
  assert.deepEqual(await drawnStyle('"甲"'), { color: 'rgb(189, 99, 197)', bold: false });
  assert.ok(!(await shownText(page)).includes('/*'), 'the text is as before');
});

test('completion: "bl" in a method body offers 变量 by pinyin, "@" offers annotations', async () => {
  await goTo(9, 3);
  await page.keyboard.type('bl');
  await until(async () => (await suggestions()).includes('变量'), 'the suggestion 变量');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Control+Z');
  // An annotation stands before what it annotates: on a line of its own above a statement.
  await goTo(8, 3);
  await page.keyboard.press('Enter');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('End');
  await page.keyboard.type('@');
  await until(async () => (await suggestions()).includes('全局类'), 'the annotation suggestions');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Control+Z');
  await page.keyboard.press('Control+Z');
  await until(async () => !/@|bl/.test(await shownText(page)), 'the text without what was typed');
});

test('hover shows a method’s signature, and markup from a comment as text', async () => {
  const hover = page.locator('.monaco-hover:not(.hidden)');
  await goTo(7, 11);
  await page.keyboard.press('Control+K');
  await page.keyboard.press('Control+I');
  await until(
    async () => (await hover.textContent().catch(() => '')).includes('方法 计算(次数: 整数): 整数'),
    'the hover',
  );
  await page.keyboard.press('Escape');
  await goTo(3, 3);
  await page.keyboard.press('Control+K');
  await page.keyboard.press('Control+I');
  await until(async () => (await hover.textContent().catch(() => '')).includes('类说明'), 'the class hover');
  assert.match(await hover.textContent(), /<img src=x onerror="window\.__pwned=1"> 完/);
  assert.equal(await hover.locator('img').count(), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  await page.keyboard.press('Escape');
});

test('F12: within the file it centres the target; on a keyword nothing; on a library type it opens that file', async () => {
  await goTo(7, 11);
  await page.keyboard.press('F12');
  await until(async () => (await cursorText()) === '行 71, 列 2', 'the cursor on the method');
  const box = await page.getByTestId('code-editor').boundingBox();
  const line = await page.locator('[data-testid="code-editor"] .cursor').boundingBox();
  assert.ok(Math.abs(line.y + line.height / 2 - (box.y + box.height / 2)) < line.height * 2, 'line centred');

  await goTo(4, 2);
  await page.keyboard.press('F12');
  await page.waitForTimeout(800);
  assert.equal(await cursorText(), '行 4, 列 2');

  await goTo(5, 10);
  await page.keyboard.press('F12');
  await shownFile(page, '基本库/文本.vx');
  await until(async () => (await cursorText()) === '行 6, 列 1', 'the cursor at the library class');
  const before = await shownText(page);
  await page.keyboard.type('x');
  await page.waitForTimeout(200);
  assert.equal(await shownText(page), before, 'the library file is read-only');
  await page.locator('[data-tab-id="src/主程序.vx"]').click();
  await shownFile(page, 'src/主程序.vx');
});

test('Ctrl+click navigates, Ctrl+Shift+click does not', async () => {
  await goTo(7, 11);
  const at = await page.locator('[data-testid="code-editor"] .cursor').boundingBox();
  const x = at.x + 6;
  const y = at.y + at.height / 2;
  await goTo(1, 1);
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.mouse.click(x, y);
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  await page.waitForTimeout(800);
  assert.match(await cursorText(), /^行 [1-7], /);
  await goTo(1, 1);
  await page.keyboard.down('Control');
  await page.mouse.click(x, y);
  await page.keyboard.up('Control');
  await until(async () => (await cursorText()) === '行 71, 列 2', 'the jump to the method');
});

test('Ctrl+Enter on a truth value writes the other one', async () => {
  await goTo(4, 16);
  await page.keyboard.press('Control+Enter');
  await until(async () => (await shownText(page)).includes('变量 标志 : 逻辑型 = 假'), 'the flipped switch');
});

test('rename of a local changes every use in the file', async () => {
  await goTo(73, 3);
  await page.keyboard.press('F2');
  const input = page.locator('.rename-input');
  await input.waitFor();
  await input.fill('合计');
  await page.keyboard.press('Enter');
  await until(async () => {
    const text = await shownText(page);
    return text.includes('变量 合计 : 整数 = 0') && text.includes('合计 = 合计 + 次数') && text.includes('返回 合计');
  }, 'the renamed local');
  assert.ok(!(await shownText(page)).includes('总和'));
});

test('format re-indents a badly indented file', async () => {
  await openFromTree(page, 'src/乱.vx');
  await until(async () => (await shownText(page)).startsWith('包名 演示'), 'the messy file');
  await page.getByTestId('code-editor').locator('.view-lines').click({ button: 'right' });
  await page.getByRole('menuitem', { name: /格式化文档/ }).click();
  // The editor draws each tab as two blanks.
  await until(async () => (await shownText(page)) === TIDY.replace(/\t/g, '  '), 'the tidy text');
});

test('in the light theme the same text takes the light colours', async () => {
  await openSettings(page);
  await showSection(page, 'appearance');
  await page.getByTestId('theme-mode').click();
  await page.getByRole('option', { name: '浅色', exact: true }).click();
  await page.getByRole('listbox').waitFor({ state: 'detached' });
  await leaveSettings(page);
  await shownFile(page, 'src/乱.vx');
  await until(async () => (await drawnStyle('类'))?.color === 'rgb(0, 0, 255)', 'the light keyword colour');
  assert.deepEqual(await drawnStyle('如果'), { color: 'rgb(0, 0, 255)', bold: true });
  await page.locator('[data-tab-id="src/主程序.vx"]').click();
  await shownFile(page, 'src/主程序.vx');
  await until(async () => (await drawnStyle('"甲"'))?.color === 'rgb(163, 21, 21)', 'the light string colour');
  assert.deepEqual(await drawnStyle('// 第 1 行'), { color: 'rgb(0, 128, 0)', bold: false });
});

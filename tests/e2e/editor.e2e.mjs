// The code editor end to end: the real native side in browser mode, the real editor in Chromium, and a fixture
// project in a temp folder that is a Git repository with the repository's standard library. The tests run in
// order on one page: typing and saving in two tabs (bytes checked on disk), a tab with unsaved edits whose file
// is discarded in Git, a clean tab taking an equal-length change, a diff tab, the diagnostics markers following
// the file type, a standard-library file refusing edits, and automatic saving of two tabs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, startServer } from './harness.mjs';
import { openWithLayout } from './lib/browser.mjs';
import * as editorPage from './lib/editorPage.mjs';
import { leaveSettings, openSettings, showSection } from './lib/settings.mjs';
import { until } from './lib/wait.mjs';

const LIBRARY = join(import.meta.dirname, '..', 'fixtures', '基本库');
const BROKEN = '包名 演示\n类 主程序\n\t方法 试()\n\t\t变量 乙 : 整数 = "一"\n\t结束 方法\n结束 类\n';
// Committed text, and what the working tree holds when the tests start.
const FILES = {
  'src/计数.vx': ['包名 演示\n类 计数\n结束 类\n'],
  'notes.md': ['# notes\n'],
  'src/主程序.vx': [BROKEN],
  'src/改动.vx': ['包名 演示\n// 原来的内容\n', '包名 演示\n// 修改的内容\n'],
  'src/草稿.vx': ['包名 演示\n// 第一版\n', '包名 演示\n// 第二版\n'],
  'src/差异.vx': [
    '包名 演示\n类 甲\n\t变量 x : 整数 = 1\n结束 类\n',
    '包名 演示\n类 甲\n\t变量 x : 整数 = 2\n\t变量 y : 整数 = 3\n结束 类\n',
  ],
};

let scratch;
let project;
let server;
let browser;
let control;
let page;

function git(...args) {
  return execFileSync('git', args, {
    cwd: project,
    encoding: 'utf8',
    env: { ...process.env, HOME: scratch, GIT_CONFIG_NOSYSTEM: '1' },
  }).trim();
}
const onDisk = (rel) => readFileSync(join(project, rel), 'utf8');

const showProjectPanel = () => editorPage.showProjectPanel(page);
const openFromTree = (rel) => editorPage.openFromTree(page, rel);
const editor = () => page.getByTestId('code-editor');
const shownFile = (rel) => editorPage.shownFile(page, rel);
const shownText = () => editorPage.shownText(page);
const tab = (id) => page.locator(`[data-tab-id="${id}"]`);

// Puts the cursor at the end of the text and types.
async function typeAtEnd(text) {
  await editor().locator('.view-lines').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

async function discardInGit(rel) {
  await page.getByRole('button', { name: 'Git', exact: true }).click();
  const row = page.locator(`[data-testid="git-file-row"][data-path="${rel}"][data-staged="false"]`);
  await row.hover();
  await row.getByRole('button', { name: '放弃更改' }).click();
  await until(() => onDisk(rel) === FILES[rel][0], `${rel} discarded on disk`);
  await showProjectPanel();
}

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-editor-e2e-'));
  project = join(scratch, '编辑器项目');
  mkdirSync(join(project, 'src'), { recursive: true });
  cpSync(LIBRARY, join(project, '基本库'), { recursive: true });
  for (const [rel, [committed]] of Object.entries(FILES)) writeFileSync(join(project, rel), committed);
  git('init', '-q', '-b', 'main');
  git('config', 'user.name', '测试者');
  git('config', 'user.email', 'tester@example.org');
  git('add', '.');
  git('commit', '-q', '-m', '开始');
  for (const [rel, [, working]] of Object.entries(FILES)) if (working) writeFileSync(join(project, rel), working);

  server = await startServer();
  browser = await launchBrowser();
  control = await connectRaw(server);
  page = browser.page;
  // Automatic saving stays off until the last test, so unsaved edits stay unsaved.
  await openWithLayout(page, server.url, { editorSettings: { autoSave: false } });
  await editorPage.openCompiledProject(browser, control, project);
});

after(async () => {
  control?.close();
  await browser?.close();
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test('two files typed in, tabs switched, each saved with Ctrl+S: the bytes on disk', async () => {
  await openFromTree('src/计数.vx');
  await typeAtEnd('// one');
  await openFromTree('notes.md');
  await typeAtEnd('two');
  await tab('src/计数.vx').click();
  await shownFile('src/计数.vx');
  assert.equal((await shownText()).split('\n').at(-1), '// one', 'the first tab kept its edit');
  await editor().locator('.view-lines').click();
  await page.keyboard.press('Control+s');
  await until(() => onDisk('src/计数.vx') === FILES['src/计数.vx'][0] + '// one', 'the first save');
  await page.getByText('文件已保存').first().waitFor();
  assert.equal(onDisk('notes.md'), FILES['notes.md'][0], 'the other tab is not saved with it');
  await tab('notes.md').click();
  await shownFile('notes.md');
  await editor().locator('.view-lines').click();
  await page.keyboard.press('Control+s');
  await until(() => onDisk('notes.md') === '# notes\ntwo', 'the second save');
  assert.deepEqual(readFileSync(join(project, 'notes.md')), Buffer.from('# notes\ntwo', 'utf8'));
});

test('a tab with unsaved edits keeps them when Git discards its file, and is marked', async () => {
  await openFromTree('src/草稿.vx');
  await typeAtEnd('// mine');
  await discardInGit('src/草稿.vx');
  await tab('src/草稿.vx').getByTestId('tab-changed-outside').waitFor();
  await page.getByText('文件已在外部更改').first().waitFor();
  await tab('src/草稿.vx').click();
  await shownFile('src/草稿.vx');
  assert.equal(await shownText(), '包名 演示\n// 第二版\n// mine');
  assert.equal(onDisk('src/草稿.vx'), FILES['src/草稿.vx'][0]);
});

test('a clean tab shows an equal-length change its file took on disk', async () => {
  await openFromTree('src/改动.vx');
  assert.equal(await shownText(), '包名 演示\n// 修改的内容\n');
  await discardInGit('src/改动.vx');
  await tab('src/改动.vx').click();
  await until(async () => (await shownText()) === '包名 演示\n// 原来的内容\n', 'the discarded text in the tab');
  assert.equal(await tab('src/改动.vx').getByTestId('tab-changed-outside').count(), 0);
});

test('a diff tab of a modified file shows its hunks and counts as Git has them', async () => {
  await page.getByRole('button', { name: 'Git', exact: true }).click();
  await page.locator('[data-testid="git-file-row"][data-path="src/差异.vx"]').click();
  const view = page.getByTestId('git-diff-view');
  await view.getByTestId('diff-line').first().waitFor();
  const [added, deleted] = git('diff', '--numstat', '--', 'src/差异.vx').split('\t');
  assert.equal(await view.getByTestId('diff-additions').innerText(), added);
  assert.equal(await view.getByTestId('diff-deletions').innerText(), deleted);
  assert.equal(await view.getByTestId('diff-side').innerText(), '工作区');
  const lines = await view
    .locator('[data-testid="diff-line"]')
    .evaluateAll((rows) => rows.map((r) => r.dataset.origin + r.lastElementChild.textContent));
  assert.deepEqual(lines, [
    ' 包名 演示',
    ' 类 甲',
    '-\t变量 x : 整数 = 1',
    '+\t变量 x : 整数 = 2',
    '+\t变量 y : 整数 = 3',
    ' 结束 类',
  ]);
  assert.equal(await tab('diff://working/src/差异.vx').innerText(), '差异.vx');
  assert.equal(await page.getByTestId('breadcrumbs').count(), 0);
});

test('diagnostic markers: shown for a .vx file, gone on a .md tab, back on the .vx tab', async () => {
  const squiggles = () => page.locator('[data-testid="code-editor"] .squiggly-error').count();
  await openFromTree('src/主程序.vx');
  await until(async () => (await squiggles()) > 0, 'the type error marker');
  await tab('notes.md').click();
  await shownFile('notes.md');
  assert.equal(await squiggles(), 0);
  await tab('src/主程序.vx').click();
  await shownFile('src/主程序.vx');
  await until(async () => (await squiggles()) > 0, 'the marker again');
});

test("the outline of the shown file moves the cursor to a method; the page's menu replaces the editor's", async () => {
  await tab('src/主程序.vx').click();
  await shownFile('src/主程序.vx');
  const status = () => page.getByTestId('status-bar').innerText();
  await page.getByTestId('outline-list').getByText('试()').click();
  await until(async () => (await status()).includes('行 3, 列 5'), 'the cursor on the method');
  // The page's menu: cut and copy only with a selection; "全选" selects the whole text.
  const menu = page.getByTestId('context-menu');
  const item = (label) => menu.getByRole('menuitem').filter({ hasText: new RegExp(`^${label}`) });
  await editor().locator('.view-lines').click({ button: 'right' });
  assert.equal(await item('剪切').getAttribute('aria-disabled'), 'true');
  assert.equal(await item('复制').getAttribute('aria-disabled'), 'true');
  await item('全选').click();
  await until(async () => (await status()).includes(`(${BROKEN.length} 已选)`), 'everything selected');
  await editor().locator('.view-lines').click({ button: 'right' });
  assert.equal(await item('复制').getAttribute('aria-disabled'), null);
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });
});

test('a standard-library file refuses typing with the read-only message', async () => {
  const name = readdirSync(LIBRARY).find((n) => n.endsWith('.vx'));
  await openFromTree(`基本库/${name}`);
  const before = await shownText();
  await editor().locator('.view-lines').click();
  await page.keyboard.type('x');
  // The message beside the cursor (the editor also announces it to assistive technology, unseen).
  await page.locator('.monaco-editor-overlaymessage').getByText('此文件属于基本库，无法编辑').waitFor();
  assert.equal(await shownText(), before);
  assert.equal(onDisk(`基本库/${name}`), readFileSync(join(LIBRARY, name), 'utf8'));
});

test('automatic saving: edits in two tabs within 2 s both reach disk', async () => {
  await openSettings(page);
  await showSection(page, 'editor');
  await page.getByRole('switch', { name: '自动保存' }).check();
  await leaveSettings(page);
  await tab('src/计数.vx').click();
  await shownFile('src/计数.vx');
  await typeAtEnd(' A');
  await tab('notes.md').click();
  await shownFile('notes.md');
  await typeAtEnd(' B');
  await until(
    () => onDisk('src/计数.vx').endsWith('// one A') && onDisk('notes.md') === '# notes\ntwo B',
    'both saves',
    6000,
  );
});

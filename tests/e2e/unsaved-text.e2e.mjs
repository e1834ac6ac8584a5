// Typed text is never lost, end to end: the real native side in browser mode, the real editor in Chromium and a
// fixture project in a temp folder. With automatic saving off, "返回欢迎页" asks about an edited file ("取消"
// keeps the text, "不保存" drops it, "保存" writes it); a close request of the window asks the same; the title
// bar's undo and redo act on the editor and its save writes the active file; a file renamed in the tree while
// edited (automatic saving on) keeps its tab and text, and nothing is left under the old name. Each outcome is
// checked on disk.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, startServer } from './harness.mjs';
import { openWithLayout } from './lib/browser.mjs';
import * as editorPage from './lib/editorPage.mjs';
import { leaveSettings, openSettings, showSection } from './lib/settings.mjs';
import { until } from './lib/wait.mjs';

const FILES = { 'src/甲.vx': '包名 演示\n类 甲\n结束 类\n', 'notes.md': '# notes\n' };

let scratch;
let project;
let server;
let browser;
let control;
let page;

const onDisk = (rel) => readFileSync(join(project, rel), 'utf8');
const editor = () => page.getByTestId('code-editor');
const tab = (id) => page.locator(`[data-tab-id="${id}"]`);
const dialog = () => page.getByTestId('unsaved-dialog');
const listed = async () => {
  await dialog().getByTestId('unsaved-file').first().waitFor();
  return dialog().getByTestId('unsaved-file').allInnerTexts();
};
const answer = async (label) => {
  await dialog().getByRole('button', { name: label, exact: true }).click();
  await dialog().waitFor({ state: 'detached' });
};
const windowState = async () => (await control.call('vexorin-test:state')).value;

async function typeAtEnd(text) {
  await editor().locator('.view-lines').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

async function backToWelcome() {
  await page.getByTestId('project-button').click();
  await page.getByRole('menuitem', { name: '返回欢迎页' }).click();
}

// From the welcome page: the recent entry of the project.
async function reopenProject() {
  await page.getByTestId('recent-project').first().click();
  await page.getByTestId('title-bar').waitFor();
}

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-unsaved-e2e-'));
  project = join(scratch, '项目');
  mkdirSync(join(project, 'src'), { recursive: true });
  for (const [rel, text] of Object.entries(FILES)) writeFileSync(join(project, rel), text);
  server = await startServer();
  browser = await launchBrowser();
  control = await connectRaw(server);
  page = browser.page;
  await openWithLayout(page, server.url, { editorSettings: { autoSave: false } });
  await editorPage.openProject(page, control, project);
});

after(async () => {
  control?.close();
  await browser?.close();
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test('返回欢迎页 with an edited file: 取消 keeps the text, 不保存 drops it, 保存 writes it', async () => {
  await editorPage.openFromTree(page, 'src/甲.vx');
  await typeAtEnd('// 一');
  await tab('src/甲.vx').locator('[data-unsaved="true"]').waitFor();

  await backToWelcome();
  assert.deepEqual(await listed(), ['src/甲.vx']);
  await answer('取消');
  assert.equal(await page.getByTestId('welcome-page').count(), 0);
  assert.match(await editorPage.shownText(page), /\/\/ 一$/);
  assert.equal(onDisk('src/甲.vx'), FILES['src/甲.vx']);

  await backToWelcome();
  await answer('不保存');
  await page.getByTestId('welcome-page').waitFor();
  assert.equal(onDisk('src/甲.vx'), FILES['src/甲.vx']);

  await reopenProject();
  await editorPage.openFromTree(page, 'src/甲.vx');
  assert.equal(await tab('src/甲.vx').locator('[data-unsaved="true"]').count(), 0);
  await typeAtEnd('// 二');
  await backToWelcome();
  await answer('保存');
  await page.getByTestId('welcome-page').waitFor();
  assert.equal(onDisk('src/甲.vx'), FILES['src/甲.vx'] + '// 二');
  await reopenProject();
});

test("the window's close request asks too: 取消 keeps the window, 不保存 lets it close", async () => {
  await editorPage.openFromTree(page, 'notes.md');
  await typeAtEnd('draft');
  // What the system's close request does: the window asks the page, which asks the user.
  await control.call('plugin:window|close');
  assert.deepEqual(await listed(), ['notes.md']);
  await answer('取消');
  assert.equal((await windowState()).closed, false);
  await control.call('plugin:window|close');
  await answer('不保存');
  await until(async () => (await windowState()).closed, 'the window closing');
  assert.equal(onDisk('notes.md'), FILES['notes.md']);
});

test("the title bar's 撤销 and 重做 act on the editor, its 保存 writes the active file", async () => {
  const titleButton = (name) => page.getByTestId('title-bar').getByRole('button', { name, exact: true });
  const before = await editorPage.shownText(page);
  await typeAtEnd('zz');
  await until(async () => (await editorPage.shownText(page)) === before + 'zz', 'the typed text');
  await titleButton('撤销').click();
  await until(async () => (await editorPage.shownText(page)) === before, 'the undone text');
  await titleButton('重做').click();
  await until(async () => (await editorPage.shownText(page)) === before + 'zz', 'the redone text');
  await titleButton('保存').click();
  await until(() => onDisk('notes.md') === FILES['notes.md'] + 'draftzz', 'the save');
  assert.equal(await tab('notes.md').locator('[data-unsaved="true"]').count(), 0);
});

test('a file renamed in the tree while edited keeps its tab and text; nothing is left under the old name', async () => {
  await openSettings(page);
  await showSection(page, 'editor');
  await page.getByRole('switch', { name: '自动保存' }).check();
  await leaveSettings(page);
  await editorPage.openFromTree(page, 'src/甲.vx');
  await typeAtEnd('// 三');
  // Within the automatic save's two seconds.
  await page.locator('[role="treeitem"][data-id="src/甲.vx"] > *').first().click({ button: 'right' });
  await page
    .getByRole('menuitem')
    .filter({ hasText: /^重命名/ })
    .click();
  const input = page.getByTestId('tree-inline-input');
  await input.fill('乙.vx');
  await input.press('Enter');
  await tab('src/乙.vx').waitFor();
  await editorPage.shownFile(page, 'src/乙.vx');
  assert.match(await editorPage.shownText(page), /\/\/ 二\/\/ 三$/);
  await until(() => existsSync(join(project, 'src/乙.vx')) && onDisk('src/乙.vx').endsWith('// 三'), 'the save');
  // Later than the save that was pending at the rename.
  await page.waitForTimeout(2500);
  assert.equal(existsSync(join(project, 'src/甲.vx')), false);
  assert.equal(await tab('src/甲.vx').count(), 0);
});

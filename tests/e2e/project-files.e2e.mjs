// The project half end to end: the real native side in browser mode, Chromium, and a fixture project in a temp
// folder. A project is opened from the welcome page through the (headless) folder picker; the file tree's
// menus create, rename, copy, cut, paste and delete files and folders, each checked on disk; and the recent
// list is still there after the native process restarts.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, startServer } from './harness.mjs';
import { waitForStart } from './lib/browser.mjs';
import { answerPicker, until } from './lib/wait.mjs';

let scratch;
let project;
let dataHome;

before(() => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-project-e2e-'));
  project = join(scratch, '演示项目');
  dataHome = join(scratch, 'data');
  mkdirSync(join(project, 'src'), { recursive: true });
  mkdirSync(dataHome);
  writeFileSync(join(project, 'src', 'main.vx'), '启动\n');
  writeFileSync(join(project, 'README.md'), '# 演示\n');
});
after(() => rmSync(scratch, { recursive: true, force: true }));

const onDisk = (rel) => join(project, rel);
const isDir = (rel) => existsSync(onDisk(rel)) && statSync(onDisk(rel)).isDirectory();
const text = (rel) => readFileSync(onDisk(rel), 'utf8');

async function session(fn) {
  const server = await startServer({ env: { XDG_DATA_HOME: dataHome } });
  const browser = await launchBrowser();
  const control = await connectRaw(server);
  try {
    await browser.page.goto(server.url);
    await waitForStart(browser.page);
    await fn({ page: browser.page, control, logs: browser.logs });
  } finally {
    control.close();
    await browser.close();
    await server.stop();
  }
}

test('a project opened from the welcome page: files and folders made, renamed, copied, moved and deleted', () =>
  session(async ({ page, control, logs }) => {
    const entry = (id) => page.locator(`[role="treeitem"][data-id="${id}"]`);
    const menuOn = async (target, label) => {
      await target.click({ button: 'right' });
      // The item's own label, without the shortcut text beside it.
      const own = page.locator('.MuiListItemText-root', { hasText: new RegExp(`^${label}$`) });
      await page.getByRole('menuitem').filter({ has: own }).click();
      // A closing menu still covers the page; the next click must wait until it is gone.
      await page.locator('[role="menu"]').waitFor({ state: 'detached' });
    };
    const blank = () => page.getByTestId('project-panel');
    const typeName = async (name) => {
      const input = page.getByTestId('tree-inline-input');
      await input.fill(name);
      await input.press('Enter');
      await input.waitFor({ state: 'detached' });
    };

    await page.getByText('暂无最近项目').waitFor();
    // A cancelled picker opens nothing.
    await page.getByRole('button', { name: '打开项目' }).click();
    await answerPicker(control, null);
    await page.waitForTimeout(200);
    assert.equal(await page.getByTestId('welcome-page').count(), 1);

    await page.getByRole('button', { name: '打开项目' }).click();
    await answerPicker(control, project);
    await page.getByTestId('title-bar').waitFor();
    await entry('src').waitFor();
    assert.deepEqual(
      await page.locator('[role="tree"] > [role="treeitem"]').evaluateAll((els) => els.map((e) => e.dataset.id)),
      ['src', 'README.md'],
    );

    // New file at the top (opened in a tab) and a new folder inside src.
    await menuOn(blank(), '新建文件');
    await typeName('notes.md');
    await until(() => existsSync(onDisk('notes.md')), 'notes.md');
    await entry('notes.md').waitFor();
    await menuOn(entry('src'), '新建文件夹');
    await typeName('lib');
    await until(() => isDir('src/lib'), 'src/lib');
    await entry('src/lib').waitFor();

    // Rename a file and a folder.
    await menuOn(entry('README.md'), '重命名');
    await typeName('说明.md');
    await until(() => existsSync(onDisk('说明.md')) && !existsSync(onDisk('README.md')), 'the renamed file');
    assert.equal(text('说明.md'), '# 演示\n');
    await menuOn(entry('src/lib'), '重命名');
    await typeName('util');
    await until(() => isDir('src/util') && !isDir('src/lib'), 'the renamed folder');

    // Copy a file into its own folder: a copy under a new name, the original untouched.
    await entry('src/main.vx').waitFor();
    await menuOn(entry('src/main.vx'), '复制');
    await menuOn(entry('src/main.vx'), '粘贴');
    // The paste makes the new file first and copies onto it after, so wait for the content too.
    const copied = (rel) => existsSync(onDisk(rel)) && text(rel) === '启动\n';
    await until(() => copied('src/main 副本.vx'), 'the copy beside the original');
    assert.equal(text('src/main.vx'), '启动\n');
    // Copy it into another folder, and a folder into the project folder.
    await menuOn(entry('src/main.vx'), '复制');
    await menuOn(entry('src/util'), '粘贴');
    await until(() => copied('src/util/main.vx'), 'the copy in util');
    await menuOn(entry('src/util'), '复制');
    await menuOn(blank(), '粘贴');
    await until(() => copied('util/main.vx'), 'the copied folder');

    // Cut the open notes.md and paste it into util: moved, and its tab closed.
    await menuOn(entry('notes.md'), '剪切');
    await menuOn(entry('util'), '粘贴');
    await until(() => existsSync(onDisk('util/notes.md')) && !existsSync(onDisk('notes.md')), 'the moved file');

    // Delete a file and a folder through the confirmation dialog.
    await menuOn(entry('src/main 副本.vx'), '删除');
    await page.getByRole('dialog').getByText('确定要删除 "main 副本.vx" 吗？此操作不可撤销。').waitFor();
    await page.getByRole('dialog').getByRole('button', { name: '删除' }).click();
    await until(() => !existsSync(onDisk('src/main 副本.vx')), 'the deleted file');
    await menuOn(entry('util'), '删除');
    await page
      .getByRole('dialog')
      .getByText(/该文件夹下的所有内容都将被删除/)
      .waitFor();
    await page.getByRole('dialog').getByRole('button', { name: '删除' }).click();
    await until(() => !existsSync(onDisk('util')), 'the deleted folder');
    await entry('util').waitFor({ state: 'detached' });

    // A file deleted and made again under the same name opens again from the tree.
    await menuOn(entry('src'), '新建文件');
    await typeName('main 副本.vx');
    const selected = (id) =>
      until(async () => (await entry(id).getAttribute('aria-selected')) === 'true', id + ' shown');
    await entry('src/main.vx').click();
    await selected('src/main.vx');
    await entry('src/main 副本.vx').click();
    await selected('src/main 副本.vx');
    const storeErrors = logs.filter((l) => /^Failed to (open|save|create|delete|rename|paste|load file tree)/.test(l));
    assert.deepEqual(storeErrors, []);
  }));

test('the recent list survives a restart of the native process', () =>
  session(async ({ page }) => {
    const row = page.getByTestId('recent-project');
    await row.first().waitFor();
    assert.equal(await row.count(), 1);
    assert.match(await row.first().innerText(), new RegExp(`${basename(project)}[\\s\\S]*刚刚`));
    await row.first().click();
    await page.locator('[role="treeitem"][data-id="src"]').waitFor();
  }));

// The Git panel end to end: the real native side in browser mode, Chromium, a repository made with the `git`
// program in a temp folder and a bare repository beside it as the remote. The tests run in order on one page:
// the change lists with their line counts, staging and committing, a new branch, a remote and a push, discarding
// everything, and a long list drawn virtually. Every effect is checked with `git` on disk.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, startServer } from './harness.mjs';
import { waitForStart } from './lib/browser.mjs';
import { openProject } from './lib/editorPage.mjs';
import { until } from './lib/wait.mjs';

let scratch;
let project;
let bare;
let server;
let browser;
let control;
let page;

const KEEP = '启动\n第二行\n第三行\n';

function git(cwd, ...args) {
  return execFileSync('git', args, {
    cwd,
    encoding: 'utf8',
    env: { ...process.env, HOME: scratch, GIT_CONFIG_NOSYSTEM: '1' },
  }).trim();
}

const row = (path, staged) =>
  page.locator(
    `[data-testid="git-file-row"][data-path="${path}"]${staged === undefined ? '' : `[data-staged="${staged}"]`}`,
  );
const count = async (list) => Number(await page.getByTestId(`git-${list}-count`).innerText());
const noAlert = async () => assert.equal(await page.getByTestId('git-error').count(), 0, 'no failure is shown');

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-git-e2e-'));
  project = join(scratch, '仓库');
  bare = join(scratch, 'remote.git');
  mkdirSync(project);
  git(scratch, 'init', '-q', '--bare', bare);
  git(project, 'init', '-q', '-b', 'main');
  git(project, 'config', 'user.name', '测试者');
  git(project, 'config', 'user.email', 'tester@example.org');
  writeFileSync(join(project, 'keep.vx'), KEEP);
  writeFileSync(join(project, 'gone.vx'), 'a\nb\n');
  git(project, 'add', '.');
  git(project, 'commit', '-q', '-m', '开始');
  // One file modified (+2 -1), one deleted (-2), one new and staged (+3).
  writeFileSync(join(project, 'keep.vx'), '启动\n改过\n第三行\n新行\n');
  unlinkSync(join(project, 'gone.vx'));
  writeFileSync(join(project, 'new.vx'), '1\n2\n3\n');
  git(project, 'add', 'new.vx');

  server = await startServer();
  browser = await launchBrowser();
  control = await connectRaw(server);
  page = browser.page;
  await page.goto(server.url);
  await waitForStart(page);
  await openProject(page, control, project);
  await page.getByRole('button', { name: 'Git', exact: true }).click();
  await page.getByTestId('git-panel').waitFor();
});

after(async () => {
  control?.close();
  await browser?.close();
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test('the panel lists a modified, an added and a deleted file with their line counts', async () => {
  await row('keep.vx').waitFor();
  const look = async (path, staged) => ({
    letter: await row(path, staged).getByTestId('git-status-letter').innerText(),
    lines: await row(path, staged).locator('[title^="+"]').getAttribute('title'),
  });
  assert.deepEqual(await look('new.vx', true), { letter: 'A', lines: '+3 -0' });
  assert.deepEqual(await look('keep.vx', false), { letter: 'M', lines: '+2 -1' });
  assert.deepEqual(await look('gone.vx', false), { letter: 'D', lines: '+0 -2' });
  assert.equal(await count('staged'), 1);
  assert.equal(await count('unstaged'), 2);
});

test('stage one, stage the rest, commit: the panel empties and the log has the message', async () => {
  await row('keep.vx', false).hover();
  await row('keep.vx', false).getByRole('button', { name: '暂存', exact: true }).click();
  await row('keep.vx', true).waitFor();
  assert.equal(git(project, 'diff', '--cached', '--name-only'), 'keep.vx\nnew.vx');
  await page.getByTestId('git-unstaged').getByRole('button', { name: '全部暂存' }).click();
  await row('gone.vx', true).waitFor();

  await page.getByRole('textbox', { name: '提交信息' }).fill('第一次修改');
  await page.getByRole('button', { name: '提交 (3)' }).click();
  await page.getByText('没有更改').waitFor();
  assert.equal(await page.getByRole('textbox', { name: '提交信息' }).inputValue(), '');
  assert.equal(git(project, 'log', '-1', '--format=%s'), '第一次修改');
  assert.equal(git(project, 'status', '--porcelain'), '');
  await noAlert();
});

test('a branch made in the dialog, then switched to from the branch menu', async () => {
  const chip = page.getByTestId('git-branch-chip');
  assert.equal(await chip.innerText(), 'main');
  await chip.click();
  await page.getByRole('menuitem', { name: '新建分支' }).click();
  await page.getByPlaceholder('分支名称').fill('  功能-1 ');
  await page.getByRole('dialog').getByRole('button', { name: '创建' }).click();
  await until(() => git(project, 'branch', '--list', '功能-1') !== '', 'the new branch');
  assert.equal(git(project, 'rev-parse', '--abbrev-ref', 'HEAD'), 'main', 'creating does not switch');

  await until(async () => {
    await chip.click();
    const item = page.getByTestId('git-branch-item').filter({ hasText: '功能-1' });
    if ((await item.count()) === 1) {
      await item.click();
      return true;
    }
    await page.keyboard.press('Escape');
    return false;
  }, 'the branch in the menu');
  await until(async () => (await chip.innerText()) === '功能-1', 'the chip on the new branch');
  assert.equal(git(project, 'rev-parse', '--abbrev-ref', 'HEAD'), '功能-1');
  await noAlert();
});

test('the bare remote added in the dialog, then a push that reaches it', async () => {
  const chip = page.getByTestId('git-remote-chip');
  assert.equal(await chip.innerText(), 'gitee');
  await chip.click();
  await page.getByRole('menuitem', { name: '添加远程仓库' }).click();
  const dialog = page.getByRole('dialog');
  assert.equal(await dialog.getByLabel('名称').inputValue(), 'gitee');
  await dialog.getByLabel('URL').fill(bare);
  await dialog.getByRole('button', { name: '添加' }).click();
  await until(async () => (await chip.innerText()) === 'gitee(1)', 'the remote on the chip');
  assert.equal(git(project, 'remote', 'get-url', 'gitee'), bare);

  await page.getByRole('button', { name: '推送' }).click();
  const head = git(project, 'rev-parse', 'HEAD');
  await until(() => git(scratch, 'ls-remote', bare).includes(`${head}\trefs/heads/功能-1`), 'the pushed branch');
  await until(async () => !(await page.getByRole('button', { name: '推送' }).isDisabled()), 'the push to end');
  await noAlert();
});

test('discard all asks first, then restores the files on disk', async () => {
  writeFileSync(join(project, 'keep.vx'), '乱改\n');
  writeFileSync(join(project, 'junk.txt'), 'x\n');
  await page.getByRole('button', { name: '刷新' }).click();
  await row('junk.txt').waitFor();
  await row('keep.vx').waitFor();

  await page.getByRole('button', { name: '放弃所有更改' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByText('确定要放弃工作区中的所有更改吗？此操作不可撤销，未跟踪的文件也将被删除。').waitFor();
  assert.equal(readFileSync(join(project, 'keep.vx'), 'utf8'), '乱改\n', 'nothing is discarded before the answer');
  await dialog.getByRole('button', { name: '取消' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.ok(existsSync(join(project, 'junk.txt')));

  await page.getByRole('button', { name: '放弃所有更改' }).click();
  await dialog.getByRole('button', { name: '放弃所有更改' }).click();
  await until(
    () =>
      !existsSync(join(project, 'junk.txt')) &&
      readFileSync(join(project, 'keep.vx'), 'utf8') === '启动\n改过\n第三行\n新行\n',
    'the restored working tree',
  );
  await page.getByText('没有更改').waitFor();
  await noAlert();
});

test('31 and more changes are drawn as a virtual list that scrolls', async () => {
  mkdirSync(join(project, 'many'));
  for (let i = 0; i < 40; i++) writeFileSync(join(project, 'many', `f${String(i).padStart(2, '0')}.txt`), `${i}\n`);
  await page.getByRole('button', { name: '刷新' }).click();
  const list = page.getByTestId('git-virtual-list');
  await list.waitFor();
  assert.equal((await list.boundingBox()).height, 360);
  const drawn = () => list.getByTestId('git-file-row').evaluateAll((rows) => rows.map((r) => r.dataset.path));
  const first = await drawn();
  assert.equal(first[0], 'many/f00.txt');
  assert.ok(first.length < 40, `only the rows near the view are drawn (${first.length})`);

  await list.evaluate((el) => (el.scrollTop = el.scrollHeight));
  await until(async () => (await drawn()).at(-1) === 'many/f39.txt', 'the last rows drawn');
  assert.ok(!(await drawn()).includes('many/f00.txt'), 'rows scrolled far away are dropped');
  const last = list.getByTestId('git-file-row').filter({ hasText: 'f39.txt' });
  const box = await list.boundingBox();
  const rowBox = await last.boundingBox();
  assert.ok(rowBox.y + rowBox.height <= box.y + box.height + 1, 'the last row sits inside the scroll box');
});

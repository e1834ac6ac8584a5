// The workbench around a project that lies in a subfolder of a larger repository, end to end: the real native
// side in browser mode with a real bash on a pty, the page in Chromium, the repository made with `git`. In order
// on one page: the status bar's branch (also after a switch made in the terminal), text an input method commits
// into the terminal, the Git panel's change opened and discarded in the right file, the strip's gear, and the
// page's keys following a re-binding.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, startServer } from './harness.mjs';
import { waitForStart } from './lib/browser.mjs';
import { openProject } from './lib/editorPage.mjs';
import { until } from './lib/wait.mjs';

const COMMITTED = '启动\n第二行\n';
const OUTSIDE = '库\n';

let scratch;
let repo;
let project;
let server;
let browser;
let control;
let page;

function git(cwd, ...args) {
  return execFileSync('git', args, {
    cwd,
    encoding: 'utf8',
    env: { ...process.env, HOME: scratch, GIT_CONFIG_NOSYSTEM: '1' },
  }).trim();
}

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-repo-e2e-'));
  repo = join(scratch, 'repo');
  project = join(repo, 'app');
  mkdirSync(join(project, 'src'), { recursive: true });
  mkdirSync(join(repo, 'lib'));
  git(scratch, 'init', '-q', '-b', 'main', repo);
  git(repo, 'config', 'user.name', '测试者');
  git(repo, 'config', 'user.email', 'tester@example.org');
  writeFileSync(join(project, 'src', 'a.vx'), COMMITTED);
  // A file of the same name in the repository's root: a Git path joined to the project folder would land here.
  writeFileSync(join(repo, 'src.vx'), 'root\n');
  writeFileSync(join(repo, 'lib', 'b.vx'), OUTSIDE);
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', '开始');
  writeFileSync(join(project, 'src', 'a.vx'), '启动\n改过\n');

  server = await startServer({ env: { SHELL: '/bin/bash' } });
  browser = await launchBrowser();
  control = await connectRaw(server);
  page = browser.page;
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  await page.goto(server.url);
  await waitForStart(page);
  await openProject(page, control, project);
});

after(async () => {
  control?.close();
  await browser?.close().catch(() => {});
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const branch = () => page.getByTestId('status-branch');
const terminalInput = () => page.getByTestId('terminal-input');

async function openTerminal() {
  if ((await terminalInput().count()) === 0) await page.getByRole('button', { name: '新建终端' }).click();
  await page.getByTestId('terminal-view').click();
  await until(
    async () => (await page.evaluate(() => document.activeElement?.dataset.testid)) === 'terminal-input',
    'the terminal’s focus',
  );
}

async function run(command) {
  await page.keyboard.type(command);
  await page.keyboard.press('Enter');
}

test('the status bar names the branch from the open, and a branch switched in the terminal after a refresh', async () => {
  // The Git panel was never shown: the status bar reads the branch itself.
  await until(async () => (await branch().count()) === 1 && (await branch().innerText()) === 'main', 'main');
  await openTerminal();
  await run(`cd '${project}' && git switch -q -c feature`);
  await until(() => git(repo, 'rev-parse', '--abbrev-ref', 'HEAD') === 'feature', 'the switch');
  // The window getting the focus back reads the summary again.
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await until(async () => (await branch().innerText()) === 'feature', 'the new branch in the status bar');
});

test('text an input method commits into the terminal reaches the shell', async () => {
  await openTerminal();
  const out = join(scratch, 'f');
  await page.keyboard.type('echo ');
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Input.imeSetComposition', { text: 'lanshu', selectionStart: 6, selectionEnd: 6 });
  // While it is being made, the composition is shown in the field over the cursor.
  await until(
    () => terminalInput().evaluate((el) => el.value === 'lanshu' && el.offsetWidth > 1 && el.offsetLeft > 0),
    'the composition at the cursor',
  );
  await page.keyboard.insertText('岚枢');
  await cdp.detach();
  await run(` > '${out}'`);
  await until(() => {
    try {
      return readFileSync(out, 'utf8') === '岚枢\n';
    } catch {
      return false;
    }
  }, 'the file the shell wrote');
  assert.equal(await terminalInput().inputValue(), '');
});

test('a change of a project in a subfolder opens, diffs and discards its own file', async () => {
  await page.getByRole('button', { name: 'Git', exact: true }).click();
  const row = page.locator('[data-testid="git-file-row"][data-path="app/src/a.vx"]');
  await row.waitFor();
  await row.click();
  await until(
    async () => (await page.getByTestId('diff-line').allInnerTexts()).some((t) => t.includes('改过')),
    'the diff',
  );

  await row.click({ button: 'right' });
  await page.getByRole('menuitem', { name: '在编辑器中打开' }).click();
  const editor = page.locator('[data-testid="code-editor"][data-file="src/a.vx"]');
  await editor.waitFor();
  await until(async () => (await editor.locator('.view-lines').innerText()).includes('改过'), 'the file’s text');

  await row.hover();
  await row.getByRole('button', { name: '放弃更改' }).click();
  await until(() => readFileSync(join(project, 'src', 'a.vx'), 'utf8') === COMMITTED, 'the restored file');
  await until(
    async () => !(await editor.locator('.view-lines').innerText()).includes('改过'),
    'the tab reading it again',
  );
  assert.equal(readFileSync(join(repo, 'src.vx'), 'utf8'), 'root\n');
  assert.equal(git(repo, 'status', '--porcelain'), '');
});

test('the gear opens the settings; a re-bound close key closes the tab and the old one no longer does', async () => {
  const tab = page.locator('[role="tab"][data-tab-id="src/a.vx"]');
  await tab.waitFor();
  await page.getByTestId('left-activity-strip').getByRole('button', { name: '设置' }).click();
  await page.getByTestId('settings-page').waitFor();
  await page.getByTestId('settings-nav-keymap').click();
  await page.getByTestId('key-row-closeTab').getByTestId('key-chip').click();
  await page.keyboard.press('Control+j');
  await until(
    async () => (await page.getByTestId('key-row-closeTab').innerText()).includes('Ctrl + J'),
    'the new keys',
  );
  await page.getByRole('button', { name: '返回' }).click();
  await tab.click();

  await page.keyboard.press('Control+w');
  // A negative: the old keys close nothing in the time a close takes (it cannot fail a sound page).
  await page.waitForTimeout(300);
  assert.equal(await tab.count(), 1);
  await page.keyboard.press('Control+j');
  await tab.waitFor({ state: 'detached' });
});

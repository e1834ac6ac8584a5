// The whole IDE in its own window: `build/vexorin-ide --automation` under a private Xvfb with openbox, driven
// through WebKitWebDriver, with a temp home and a fixture project (with the standard library) that is a Git
// repository. One flow per test, each checked on disk or with the git program; every step leaves a screenshot
// (committed in tests/screens/ as window-*.png). The tests run in order on one launch; the last one launches the product again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  startDisplay,
  makeHome,
  cleanup,
  productBinary,
  screensDir,
  productWindows,
  waitFor,
  x,
  sleep,
} from './window-lib.mjs';
import { startDriver, newSession, Keys } from './lib/webdriver.mjs';
import { shownText as drawnText } from './lib/editorSteps.mjs';

const LIBRARY = path.join(import.meta.dirname, '..', 'fixtures', '基本库');
const SCREENS = screensDir();
const BROKEN = '包名 演示\n类 主程序\n\t方法 试()\n\t\t变量 乙 : 整数 = "一"\n\t结束 方法\n结束 类\n';
const FIXED = BROKEN.replace('"一"', '1');
const MAIN = 'src/主程序.vx';

let display, home, project, driver, ide;
let output = '';

const git = (...args) => execFileSync('git', args, { cwd: project, env: home.env, encoding: 'utf8' }).trim();

async function launchProduct(args = ['--automation']) {
  ide = await newSession(driver, productBinary, args);
  await ide.until(
    () => !document.querySelector('[data-testid="splash"]') && document.querySelector('[data-testid="welcome-page"]'),
    'the welcome page after the splash',
    120000,
  );
}

// Closes the window as the user does, through the title bar's button, and waits for the session to end.
async function closeProduct() {
  // Local storage reaches the disk shortly after a change.
  await sleep(1500);
  // The window is gone before the script's answer can come back.
  await ide.run(() => void window.__VEXORIN_BRIDGE__.invoke('plugin:window|close')).catch(() => {});
  await ide.end().catch(() => {});
}

// The window as X draws it (the driver's own screenshot can wait on a frame the page never asks for).
const shot = async (name) => {
  const [win] = productWindows(display);
  assert.ok(win, 'the product window is on screen');
  x(display, 'import', ['-window', win, path.join(SCREENS, `window-${name}.png`)]);
};

// A button by its accessible name or its text.
const button = (name) =>
  ide.element(
    (name) =>
      [...document.querySelectorAll('button, [role="button"], [role="tab"]')].find(
        (b) => b.getAttribute('aria-label') === name || b.textContent.trim() === name,
      ),
    `the button ${name}`,
    30000,
    name,
  );
const clickButton = async (name) => ide.click(await button(name));
const problems = () =>
  ide.run(() => [...document.querySelectorAll('[data-testid="problem-row"]')].map((r) => r.textContent));

// The editor's text as it draws it.
const shownText = () => drawnText(ide);
const editorInput = () =>
  ide.element(() => document.querySelector('[data-testid="code-editor"] textarea'), 'the editor input');

// Opens `rel` from the file tree, its folders opened first.
async function openFromTree(rel) {
  const parts = rel.split('/');
  for (let i = 1; i <= parts.length; i++) {
    const id = parts.slice(0, i).join('/');
    const row = await ide.element(
      (id) => document.querySelector(`[role="treeitem"][data-id="${id}"] > *`),
      `the tree entry ${id}`,
      30000,
      id,
    );
    const open = await ide.run((id) => document.querySelector(`[role="treeitem"][data-id="${id}"]`).ariaExpanded, id);
    if (i === parts.length || open !== 'true') await ide.click(row);
  }
  await ide.until(
    (rel) => document.querySelector(`[data-testid="code-editor"][data-file="${rel}"] .view-lines`),
    `the editor showing ${rel}`,
    60000,
    rel,
  );
}

// The folder chooser has no title of its own, so it carries the program's name.
const choosers = () => {
  try {
    return x(display, 'xdotool', ['search', '--onlyvisible', '--name', '^vexorin-ide$']).split('\n').filter(Boolean);
  } catch {
    return [];
  }
};

// Answers the folder chooser as a person does: from the home folder (Alt+Home; the recent view it opens in
// ignores typed paths), the location field (Ctrl+L) takes the path.
async function answerChooser(folder) {
  assert.ok(await waitFor(() => choosers().length === 1, 30000), 'the folder chooser is shown');
  const win = choosers()[0];
  x(display, 'xdotool', ['windowactivate', '--sync', win]);
  await sleep(700);
  x(display, 'xdotool', ['key', 'alt+Home']);
  await sleep(500);
  x(display, 'xdotool', ['key', 'ctrl+l']);
  await sleep(300);
  x(display, 'xdotool', ['type', '--delay', '10', folder]);
  await sleep(500);
  // "Open" (Alt+O) takes the typed folder; Return would only go into it.
  x(display, 'xdotool', ['key', 'alt+o']);
  assert.ok(await waitFor(() => choosers().length === 0, 20000), 'the folder chooser closed');
}

before(async () => {
  mkdirSync(SCREENS, { recursive: true });
  display = await startDisplay({ wm: true });
  home = makeHome(display);
  // An ASCII name: the test types it into the chooser.
  project = path.join(home.root, 'demo-project');
  cpSync(LIBRARY, path.join(project, '基本库'), { recursive: true });
  mkdirSync(path.join(project, 'src'));
  writeFileSync(path.join(project, MAIN), BROKEN);
  writeFileSync(path.join(project, 'vexorin.json'), '{"packageName":"演示"}');
  git('init', '-q', '-b', 'main');
  git('config', 'user.name', '测试者');
  git('config', 'user.email', 'tester@example.com');
  git('add', '-A');
  git('commit', '-q', '-m', '初始');
  driver = await startDriver(home.env, { onOutput: (d) => (output += d) });
  await launchProduct(['--automation', '--report-startup']);
  // Saving is what Ctrl+S does here, not the automatic save.
  await ide.run(() => {
    localStorage.setItem(
      'vexorin-layout',
      JSON.stringify({ state: { editorSettings: { autoSave: false } }, version: 0 }),
    );
    location.reload();
  });
  await sleep(500);
  await ide.until(
    () => !document.querySelector('[data-testid="splash"]') && document.querySelector('[data-testid="welcome-page"]'),
    'the welcome page after the reload',
    120000,
  );
});

after(async () => {
  await ide?.end().catch(() => {});
  driver?.stop();
  await cleanup();
  if (process.env.VX_KEEP_HOME) console.log(home?.root, output);
  else home?.remove();
});

test('a project opened through the folder chooser shows its one error; fixed in the editor it goes, Ctrl+S writes it', async (t) => {
  await shot('welcome');
  await clickButton('打开项目');
  await answerChooser(project);
  await ide.until(() => document.querySelector('[data-testid="title-bar"]'), 'the editor page', 30000);
  await clickButton('问题');
  await ide.until(() => document.querySelector('[data-testid="problem-row"]'), 'a problem row', 90000);
  assert.deepEqual(await problems(), ['变量"乙"初始值和声明类型不匹配[4:15]']);
  await waitFor(() => output.includes('STARTUP diagnostics-shown'), 10000);
  // The launch asked for the start-up marks: each printed once per page load (the set-up reloaded it), in order.
  assert.deepEqual(output.match(/^STARTUP .*$/gm), [
    'STARTUP first-paint',
    'STARTUP welcome-painted',
    'STARTUP first-paint',
    'STARTUP welcome-painted',
    'STARTUP diagnostics-shown',
  ]);
  await openFromTree(MAIN);
  await shot('project-error');

  const input = await editorInput();
  await ide.click(await ide.element(() => document.querySelector('[data-testid="code-editor"] .view-lines'), 'lines'));
  await ide.keys([Keys.Home], [Keys.Control]);
  await ide.keys([Keys.Down, Keys.Down, Keys.Down, Keys.End]);
  // "一" with its quotes selected and replaced in one edit, so no other text is linted in between.
  await ide.keys([Keys.Left, Keys.Left, Keys.Left], [Keys.Shift]);
  const typed = Date.now();
  await ide.type(input, '1');
  await ide.until(
    () => document.querySelectorAll('[data-testid="problem-row"]').length === 0,
    'the error to go',
    10000,
  );
  const gone = Date.now() - typed;
  t.diagnostic(`the error went ${gone} ms after the fix was typed`);
  assert.ok(gone < 2000, `the error went after ${gone} ms`);
  assert.equal(readFileSync(path.join(project, MAIN), 'utf8'), BROKEN, 'nothing is written before Ctrl+S');
  await ide.keys(['s'], [Keys.Control]);
  assert.ok(
    await waitFor(() => readFileSync(path.join(project, MAIN), 'utf8') === FIXED, 10000),
    'Ctrl+S writes the fixed text',
  );
  await shot('project-fixed');
});

test('completion by pinyin and F12 into a standard-library file', async () => {
  const input = await editorInput();
  // A new line in the method body: "bl" offers 变量.
  await ide.keys([Keys.Home], [Keys.Control]);
  await ide.keys([Keys.Down, Keys.Down, Keys.Down, Keys.End, Keys.Enter]);
  await ide.type(input, 'bl');
  await ide.until(
    () =>
      [...document.querySelectorAll('.suggest-widget .monaco-list-row .label-name')].some(
        (r) => r.textContent === '变量',
      ),
    'the suggestion 变量',
    20000,
  );
  await shot('completion');
  await ide.keys([Keys.Escape]);
  await ide.keys(['z'], [Keys.Control]);
  await ide.keys(['z'], [Keys.Control]);
  await ide.until(async () => !document.querySelector('.suggest-widget.visible'), 'the suggestions closed', 5000);
  // F12 on 整数 (line 4) opens the library's file, read-only.
  await ide.keys([Keys.Home], [Keys.Control]);
  await ide.keys([Keys.Down, Keys.Down, Keys.Down, Keys.Home]);
  for (let i = 0; i < 8; i++) await ide.keys([Keys.Right]); // onto 整数
  await ide.keys([Keys.F12]);
  await ide.until(
    () => document.querySelector('[data-testid="code-editor"][data-file^="基本库/"] .view-lines'),
    'a standard-library file in the editor',
    20000,
  );
  const shown = await ide.run(() => document.querySelector('[data-testid="code-editor"]').dataset.file);
  const text = await shownText();
  // What the editor draws is that file's text from the disk (its tabs drawn as spaces).
  const bare = (t) => t.replace(/\s+/g, '');
  const onDisk = bare(readFileSync(path.join(project, shown), 'utf8'));
  const drawn = text.split('\n').filter((l) => l.trim());
  assert.ok(drawn.length > 3 && drawn.every((l) => onDisk.includes(bare(l))), `${shown}:\n${text}`);
  assert.equal(readFileSync(path.join(project, MAIN), 'utf8'), FIXED, 'the undo left the saved file alone');
  await shot('definition');
});

test('a terminal runs a command and shows its output; closing it ends the shell', async () => {
  await clickButton('终端');
  await clickButton('新建终端');
  const view = await ide.element(() => document.querySelector('[data-testid="terminal-view"]'), 'the terminal');
  await ide.click(view);
  await sleep(800);
  const keyboard = await ide.element(
    () => document.activeElement !== document.body && document.activeElement,
    'the terminal’s focus',
  );
  await ide.type(keyboard, 'echo $((6*7))' + Keys.Enter);
  // The screen as the terminal copies it: select all, copy, and the system clipboard.
  let rows = [];
  const seen = await waitFor(async () => {
    await ide.keys(['a'], [Keys.Control]);
    await ide.keys(['C'], [Keys.Control, Keys.Shift]);
    try {
      rows = x(display, 'xclip', ['-selection', 'clipboard', '-o']).split('\n');
    } catch {
      rows = [];
    }
    return rows.includes('42');
  }, 20000);
  assert.ok(seen, `42 on the screen: ${JSON.stringify(rows)}`);
  assert.ok(
    rows.some((r) => r.endsWith('echo $((6*7))')),
    JSON.stringify(rows),
  );
  await shot('terminal');
  await clickButton('关闭 终端 1');
  await ide.until(() => !document.querySelector('[data-testid="terminal-view"]'), 'the terminal closed', 10000);
});

test('the change is staged and committed from the Git panel', async () => {
  await clickButton('Git');
  await ide.until(
    () => document.querySelector('[data-testid="git-unstaged"]')?.textContent.includes('主程序.vx'),
    'the change in the Git panel',
    20000,
  );
  await ide.click(
    await ide.element(
      () =>
        [...document.querySelectorAll('[data-testid="git-unstaged"] button')].find(
          (b) => b.textContent.trim() === '全部暂存' || b.getAttribute('aria-label') === '全部暂存',
        ),
      'stage all',
    ),
  );
  await ide.until(
    () => document.querySelector('[data-testid="git-staged-count"]')?.textContent === '1',
    'one staged file',
  );
  const message = await ide.element(
    () => document.querySelector('input[aria-label="提交信息"], textarea[aria-label="提交信息"]'),
    'the message box',
  );
  await ide.click(message);
  await ide.type(message, '修正类型错误');
  await shot('git-staged');
  const commit = await button('提交 (1)');
  await ide.click(commit);
  assert.ok(
    await waitFor(() => git('log', '-1', '--format=%s') === '修正类型错误', 20000),
    git('log', '-1', '--format=%s'),
  );
  assert.equal(git('status', '--porcelain'), '');
  assert.equal(git('show', 'HEAD:' + MAIN), FIXED.trimEnd());
  await shot('git-committed');
});

test('after a restart the recent project and the layout are as left', async () => {
  const layoutBefore = await ide.run(() => JSON.parse(localStorage.getItem('vexorin-layout')).state);
  await closeProduct();
  await launchProduct();
  const recent = await ide.run(() => document.querySelector('[data-testid="welcome-page"]').textContent);
  assert.ok(recent.includes('demo-project'), recent);
  const layoutAfter = await ide.run(() => JSON.parse(localStorage.getItem('vexorin-layout')).state);
  assert.deepEqual(layoutAfter, layoutBefore);
  assert.equal(layoutAfter.leftActivePanel, 'git');
  assert.equal(layoutAfter.editorSettings.autoSave, false);
  await shot('restarted');
  // The recent project opens again without the chooser.
  await ide.click(
    await ide.element(
      () =>
        [
          ...document.querySelectorAll(
            '[data-testid="welcome-page"] button, [data-testid="welcome-page"] [role="button"]',
          ),
        ].find((b) => b.textContent.includes('demo-project')),
      'the recent project',
    ),
  );
  await ide.until(() => document.querySelector('[data-testid="title-bar"]'), 'the editor page', 30000);
  await ide.until(() => document.querySelector('[data-testid="git-panel"]'), 'the Git panel as left', 20000);
  await shot('reopened');
});

test('without --automation the product runs but no driver session starts', async () => {
  await closeProduct();
  ide = null;
  const windows = () => {
    try {
      return x(display, 'xdotool', ['search', '--onlyvisible', '--name', '^岚枢 VexOrinIDE$']).trim();
    } catch {
      return '';
    }
  };
  const asked = newSession(driver, productBinary, [], { signal: AbortSignal.timeout(20000) });
  assert.ok(await waitFor(windows, 15000), 'the window the driver launched is shown');
  await assert.rejects(asked, (e) => e.name === 'TimeoutError' || /session not created/i.test(e.message));
});

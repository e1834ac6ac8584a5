// The window's close request from the window manager goes through the page: `build/vexorin-ide --automation`
// under a private Xvfb with openbox, driven through WebKitWebDriver, a temp home and a small project. With an
// edited file (automatic saving off), the window manager's close (wmctrl, as its close button or the system
// does) shows the page's question: "取消" keeps the window, "保存" writes the file and closes it. A page that
// never answers does not keep the window open.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  startDisplay,
  makeHome,
  cleanup,
  productBinary,
  productWindows,
  waitFor,
  x,
  sleep,
  TITLE,
} from './window-lib.mjs';
import { startDriver, newSession, Keys } from './lib/webdriver.mjs';

const FILE = 'notes.md';
const TEXT = '# notes\n';

let display, home, project, driver, ide;

// The page is up when the welcome page shows after the splash.
async function launchProduct() {
  ide = await newSession(driver, productBinary, ['--automation']);
  await ide.until(
    () => !document.querySelector('[data-testid="splash"]') && document.querySelector('[data-testid="welcome-page"]'),
    'the welcome page after the splash',
    120000,
  );
}

// Opens the project through the welcome page's recent list (the project is recorded first) and `FILE` in a tab.
async function openFile() {
  await ide
    .run(async (folder) => {
      await window.__VEXORIN_BRIDGE__.invoke('add_recent_project', { path: folder });
      const layout = { state: { editorSettings: { autoSave: false } }, version: 0 };
      localStorage.setItem('vexorin-layout', JSON.stringify(layout));
      location.reload();
    }, project)
    .catch(() => {});
  await sleep(500);
  await ide.click(
    await ide.element(
      () =>
        !document.querySelector('[data-testid="splash"]') && document.querySelector('[data-testid="recent-project"]'),
      'the recent project',
      120000,
    ),
  );
  await ide.click(
    await ide.element(
      (file) => document.querySelector(`[role="treeitem"][data-id="${file}"] > *`),
      'the file in the tree',
      30000,
      FILE,
    ),
  );
  await ide.until(
    (file) => document.querySelector(`[data-testid="code-editor"][data-file="${file}"] .view-lines`),
    'the editor',
    60000,
    FILE,
  );
}

// The window manager closes the window as its close button would: _NET_CLOSE_WINDOW, then WM_DELETE_WINDOW.
const requestClose = () => x(display, 'wmctrl', ['-c', TITLE]);
const windowShown = () => productWindows(display).length === 1;

const dialogButton = (label) =>
  ide.element(
    (label) =>
      [...document.querySelectorAll('[data-testid="unsaved-dialog"] button')].find((b) => b.textContent === label),
    `the dialog's ${label}`,
    30000,
    label,
  );

before(async () => {
  display = await startDisplay({ wm: true });
  home = makeHome(display);
  project = path.join(home.root, 'project');
  mkdirSync(project);
  writeFileSync(path.join(project, FILE), TEXT);
  driver = await startDriver(home.env);
});

after(async () => {
  await ide?.end().catch(() => {});
  driver?.stop();
  await cleanup();
  home?.remove();
});

test('a close request with an edited file asks; 取消 keeps the window, 保存 writes the file and closes it', async () => {
  await launchProduct();
  await openFile();
  await ide.click(await ide.element(() => document.querySelector('[data-testid="code-editor"] .view-lines'), 'lines'));
  await ide.keys([Keys.Home], [Keys.Control]);
  await ide.keys(['x']);
  await ide.until(() => document.querySelector('[data-unsaved="true"]'), 'the unsaved mark');

  requestClose();
  const listed = await ide.until(
    () => [...document.querySelectorAll('[data-testid="unsaved-file"]')].map((f) => f.textContent).join(','),
    'the question',
  );
  assert.equal(listed, FILE);
  await ide.click(await dialogButton('取消'));
  // Longer than the page is given to answer: the window waits for the user, not for a clock.
  await sleep(4500);
  assert.ok(windowShown(), 'the window stays');
  assert.equal(readFileSync(path.join(project, FILE), 'utf8'), TEXT);

  requestClose();
  await ide.click(await dialogButton('保存'));
  assert.ok(await waitFor(() => !windowShown(), 20000), 'the window closed');
  assert.equal(readFileSync(path.join(project, FILE), 'utf8'), 'x' + TEXT);
  await ide.end().catch(() => {});
});

test('a page that never answers does not keep the window open', async () => {
  await launchProduct();
  assert.ok(windowShown());
  // The page guards its close, then stops answering anything for far longer than the window waits.
  await ide.run(() => {
    setTimeout(() => {
      const end = Date.now() + 60000;
      while (Date.now() < end);
    }, 200);
  });
  await sleep(500);
  const asked = Date.now();
  requestClose();
  assert.ok(await waitFor(() => !windowShown(), 20000), 'the window closed');
  assert.ok(Date.now() - asked < 20000);
  await ide.end().catch(() => {});
});

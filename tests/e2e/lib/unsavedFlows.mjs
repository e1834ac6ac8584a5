// No typed text is lost, written once on the flow driver and run in Chromium (unsaved-text.e2e.mjs) and in the
// product window (window-close.e2e.mjs): the real native side, the real editor and a small project in a temp
// folder, automatic saving off until the last test. "返回欢迎页" with an edited file asks ("取消" keeps the text,
// "不保存" drops it, "保存" writes it); the title bar's undo and redo act on the editor and its save writes the
// file; the window's own close button asks too, and "取消" keeps the window; a file renamed in the tree while
// edited (automatic saving on) keeps its tab and text, and nothing is left under the old name. Every outcome is
// checked on disk. The suite leaves automatic saving off and notes.md open with unsaved text.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { control, testId } from './driver.mjs';
import {
  EDITOR_TEXT,
  leaveSettings,
  openFromTree,
  openSettings,
  shownFile,
  shownText,
  tab,
  treeRow,
} from './editorSteps.mjs';

export const FILES = { 'src/first.vx': '包名 演示\n类 甲\n结束 类\n', 'notes.md': '# notes\n' };
const DIALOG = '[data-testid="unsaved-dialog"]';
const marked = (id) => `[data-tab-id="${id}"] [data-unsaved="true"]`;

// Registers the suite; `start` is lib/ide.mjs's chromiumIde or windowIde. Answers a getter of the running IDE
// for tests a file adds after the suite on the same launch.
export function unsavedTests(start) {
  let scratch;
  let project;
  let ide;
  let d;

  const onDisk = (rel) => readFileSync(join(project, rel), 'utf8');
  const until = (check, what, timeout) => d.check(check, what, { timeout });

  async function typeAtEnd(text) {
    await d.click(EDITOR_TEXT);
    await d.press('Control+End');
    await d.type(text);
  }

  // The files the question lists, once it shows.
  const listed = () =>
    d.until(
      (dialog) => {
        const files = [...document.querySelectorAll(`${dialog} [data-testid="unsaved-file"]`)];
        return files.length > 0 && files.map((f) => f.textContent);
      },
      'the question',
      {},
      DIALOG,
    );
  const answer = async (label) => {
    await d.click(control(label, { inside: DIALOG }));
    await d.waitGone(DIALOG);
  };

  async function backToWelcome() {
    await d.click(testId('project-button'));
    await d.click(control('返回欢迎页'));
  }

  // The editor setting, through its switch in the settings page.
  async function setAutoSave(wanted) {
    await openSettings(d, 'editor');
    const on = () => d.run(() => document.querySelector('input[aria-label="自动保存"]')?.checked);
    if ((await on()) !== wanted) await d.click({ css: 'input[aria-label="自动保存"]' });
    await until(async () => (await on()) === wanted, `automatic saving ${wanted ? 'on' : 'off'}`);
    await leaveSettings(d);
  }

  async function reopenProject() {
    await d.click(testId('recent-project'));
    await d.waitFor('[data-testid="title-bar"]', 'the editor page');
  }

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'vexorin-unsaved-e2e-'));
    project = join(scratch, 'project');
    mkdirSync(join(project, 'src'), { recursive: true });
    for (const [rel, text] of Object.entries(FILES)) writeFileSync(join(project, rel), text);
    ide = await start({ project, layout: { editorSettings: { autoSave: false } } });
    d = ide.d;
  });

  after(async () => {
    await ide?.stop();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  test('返回欢迎页 with an edited file: 取消 keeps the text, 不保存 drops it, 保存 writes it', async () => {
    await openFromTree(d, 'src/first.vx');
    await typeAtEnd('// one');
    await d.waitFor(marked('src/first.vx'), 'the unsaved mark');

    await backToWelcome();
    assert.deepEqual(await listed(), ['src/first.vx']);
    await answer('取消');
    assert.equal(await d.count('[data-testid="welcome-page"]'), 0);
    assert.match(await shownText(d), /\/\/ one$/);
    assert.equal(onDisk('src/first.vx'), FILES['src/first.vx']);

    await backToWelcome();
    await listed();
    await answer('不保存');
    await d.waitFor('[data-testid="welcome-page"]');
    assert.equal(onDisk('src/first.vx'), FILES['src/first.vx']);

    await reopenProject();
    await openFromTree(d, 'src/first.vx');
    assert.equal(await d.count(marked('src/first.vx')), 0, 'the dropped text is gone');
    await typeAtEnd('// two');
    await backToWelcome();
    await listed();
    await answer('保存');
    await d.waitFor('[data-testid="welcome-page"]');
    assert.equal(onDisk('src/first.vx'), FILES['src/first.vx'] + '// two');
    await reopenProject();
  });

  test("the title bar's 撤销 and 重做 act on the editor, its 保存 writes the active file", async () => {
    const titleButton = (name) => control(name, { inside: '[data-testid="title-bar"]' });
    await openFromTree(d, 'notes.md');
    await typeAtEnd('draft');
    await until(async () => (await shownText(d)) === FILES['notes.md'] + 'draft', 'the typed text');
    await d.click(titleButton('撤销'));
    await until(async () => (await shownText(d)) === FILES['notes.md'], 'the undone text');
    await d.click(titleButton('重做'));
    await until(async () => (await shownText(d)) === FILES['notes.md'] + 'draft', 'the redone text');
    await d.click(titleButton('保存'));
    await until(() => onDisk('notes.md') === FILES['notes.md'] + 'draft', 'the save');
    await d.waitGone(marked('notes.md'), 'the unsaved mark gone');
  });

  test("the window's close button asks about an edited file; 取消 keeps the window and the text", async () => {
    await typeAtEnd(' more');
    await d.click(control('关闭', { inside: '[data-testid="title-bar"]' }));
    assert.deepEqual(await listed(), ['notes.md']);
    await answer('取消');
    await d.waitFor('[data-testid="title-bar"]');
    assert.match(await shownText(d), /draft more$/);
    assert.equal(onDisk('notes.md'), FILES['notes.md'] + 'draft');
  });

  test('a file renamed in the tree while edited keeps its tab and text; nothing is left under the old name', async () => {
    await setAutoSave(true);
    await openFromTree(d, 'src/first.vx');
    await typeAtEnd('// three');
    // Within the automatic save's two seconds.
    await d.rightClick(treeRow('src/first.vx'));
    await d.click({ css: '[data-testid="context-menu"] [role="menuitem"]', text: '重命名' });
    await d.until(() => document.activeElement?.matches('[data-testid="tree-inline-input"]'), 'the rename box');
    await d.type('second');
    await d.press('Enter');
    await shownFile(d, 'src/second.vx');
    assert.match(await shownText(d), /\/\/ two\/\/ three$/);
    await until(
      () => existsSync(join(project, 'src/second.vx')) && onDisk('src/second.vx').endsWith('// three'),
      'the save under the new name',
    );
    // Past the save that was pending at the rename.
    await new Promise((r) => setTimeout(r, 2500));
    assert.equal(existsSync(join(project, 'src/first.vx')), false);
    assert.equal(await d.count('[data-tab-id="src/first.vx"]'), 0);
    // Tests after the suite start with automatic saving off, as the suite did.
    await setAutoSave(false);
  });

  return () => ({ d, project, onDisk, listed, answer, typeAtEnd, ...ide });
}

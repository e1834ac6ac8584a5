// The code editor end to end, written once on the flow driver and run in Chromium (editor.e2e.mjs) and in the
// product window (window-editor.e2e.mjs): the real native side, the real editor, and a fixture project in a
// temp folder that is a Git repository with the repository's standard library. The tests run in order on one
// page: typing and saving in two tabs (bytes checked on disk), a click mid-word in a Markdown and a JSON file,
// a tab with unsaved edits whose file is discarded in Git, a clean tab taking an equal-length change, a diff
// tab, the diagnostics markers following the file type and a squiggle's hover, the outline and the page's menu
// at the pointer, a standard-library file refusing edits, a rename in the tree, automatic saving of two tabs,
// and the Git panel's and history's rows.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { control, testId } from './driver.mjs';
import {
  EDITOR,
  EDITOR_TEXT,
  editorMenu,
  hoverText,
  leaveSettings,
  openFromTree,
  openSettings,
  pageShows,
  shownFile,
  shownText,
  showProjectPanel,
  tab,
  treeRow,
} from './editorSteps.mjs';

const LIBRARY = join(import.meta.dirname, '..', '..', 'fixtures', '基本库');
export const BROKEN = '包名 演示\n类 主程序\n\t方法 试()\n\t\t变量 乙 : 整数 = "一"\n\t结束 方法\n结束 类\n';
// Committed text, and what the working tree holds when the tests start.
const FILES = {
  'src/计数.vx': ['包名 演示\n类 计数\n结束 类\n'],
  'notes.md': ['# notes\n'],
  'config.json': ['{\n  "name": "演示"\n}\n'],
  'src/主程序.vx': [BROKEN],
  'src/改动.vx': ['包名 演示\n// 原来的内容\n', '包名 演示\n// 修改的内容\n'],
  'src/草稿.vx': ['包名 演示\n// 第一版\n', '包名 演示\n// 第二版\n'],
  'src/差异.vx': [
    '包名 演示\n类 甲\n\t变量 x : 整数 = 1\n结束 类\n',
    '包名 演示\n类 甲\n\t变量 x : 整数 = 2\n\t变量 y : 整数 = 3\n结束 类\n',
  ],
  'src/旧名.vx': ['包名 演示\n// 改名的文件\n'],
  'src/长行.vx': ['包名 演示\n'],
};

// Registers the suite; `start` is lib/ide.mjs's chromiumIde or windowIde. Answers a getter of the running IDE
// for tests a file adds after the suite on the same page.
export function editorTests(start) {
  let scratch;
  let project;
  let ide;
  let d;

  const git = (...args) =>
    execFileSync('git', args, {
      cwd: project,
      encoding: 'utf8',
      env: { ...process.env, HOME: scratch, GIT_CONFIG_NOSYSTEM: '1' },
    }).trim();
  const onDisk = (rel) => readFileSync(join(project, rel), 'utf8');
  const until = (check, what, timeout) => d.check(check, what, { timeout });

  // Puts the cursor at the end of the text and types.
  async function typeAtEnd(text) {
    await d.click(EDITOR_TEXT);
    await d.press('Control+End');
    await d.type(text);
  }

  // A row's buttons show while the pointer is over the row.
  async function clickRowButton(row, label) {
    await d.hover(row);
    await d.click({ css: `${row.css} [aria-label="${label}"]` });
  }

  async function discardInGit(rel) {
    await d.click(control('Git'));
    await clickRowButton({ css: `[data-testid="git-file-row"][data-path="${rel}"][data-staged="false"]` }, '放弃更改');
    await until(() => onDisk(rel) === FILES[rel][0], `${rel} discarded on disk`);
    await showProjectPanel(d);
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
    // Automatic saving stays off until its own test, so unsaved edits stay unsaved.
    ide = await start({ project, layout: { editorSettings: { autoSave: false } } });
    d = ide.d;
  });

  after(async () => {
    await ide?.stop();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  test('two files typed in, tabs switched, each saved with Ctrl+S: the bytes on disk', async () => {
    await openFromTree(d, 'src/计数.vx');
    await typeAtEnd('// one');
    await openFromTree(d, 'notes.md');
    await typeAtEnd('two');
    await d.click(tab('src/计数.vx'));
    await shownFile(d, 'src/计数.vx');
    assert.equal((await shownText(d)).split('\n').at(-1), '// one', 'the first tab kept its edit');
    await d.click(EDITOR_TEXT);
    await d.press('Control+s');
    await until(() => onDisk('src/计数.vx') === FILES['src/计数.vx'][0] + '// one', 'the first save');
    await pageShows(d, '文件已保存');
    assert.equal(onDisk('notes.md'), FILES['notes.md'][0], 'the other tab is not saved with it');
    await d.click(tab('notes.md'));
    await shownFile(d, 'notes.md');
    await d.click(EDITOR_TEXT);
    await d.press('Control+s');
    await until(() => onDisk('notes.md') === '# notes\ntwo', 'the second save');
    assert.deepEqual(readFileSync(join(project, 'notes.md')), Buffer.from('# notes\ntwo', 'utf8'));
  });

  test('a click mid-word in a Markdown and a JSON file puts the cursor there and keeps the keyboard', async () => {
    // Each file's text is drawn in its own pieces; the click must find the character in them all. Shift+End
    // then selects the rest of the line, which only the editor with the keyboard does.
    const cases = [
      { file: 'notes.md', line: 1, word: 'notes', char: 2, column: 5, rest: 'tes'.length },
      { file: 'config.json', line: 2, word: 'name', char: 1, column: 5, rest: 'ame": "演示"'.length },
    ];
    for (const { file, line, word, char, column, rest } of cases) {
      await openFromTree(d, file);
      await d.click({ line, word, char });
      await d.cursorAt({ line, column }, `the cursor inside "${word}" of ${file}`);
      await d.press('Shift+End');
      await d.cursorAt({ line, selected: rest }, `the rest of the line selected in ${file}`);
    }
  });

  test('typing past the right edge scrolls the text sideways, so the cursor stays in view', async () => {
    await openFromTree(d, 'src/长行.vx');
    await typeAtEnd('// ' + 'abcdefghij'.repeat(30));
    await until(
      () =>
        d.run(() => {
          const editor = document.querySelector('[data-testid="code-editor"] .monaco-editor');
          const cursor = editor?.querySelector('.cursors-layer .cursor');
          if (!editor || !cursor) return false;
          const outer = editor.getBoundingClientRect();
          const drawn = cursor.getBoundingClientRect();
          return drawn.left >= outer.left && drawn.right <= outer.right;
        }),
      'the drawn cursor inside the editor at the end of a long line',
    );
    // The long line goes again and the file is saved as it was. A completion list the typing opened may hold
    // the first keys, so the keys go again until the line is gone (only while it is there).
    const original = FILES['src/长行.vx'][0];
    await until(async () => {
      const text = await shownText(d);
      if (text.startsWith(original) && text.length > original.length && !text.slice(original.length).includes('\n')) {
        await d.press('Escape');
        await d.press('End');
        await d.press('Shift+Home');
        await d.press('Backspace');
      }
      return (await shownText(d)) === original;
    }, 'the long line taken out again');
    await d.press('Control+s');
    await pageShows(d, '文件已保存');
    assert.equal(onDisk('src/长行.vx'), FILES['src/长行.vx'][0]);
  });

  test('a tab with unsaved edits keeps them when Git discards its file, and is marked', async () => {
    await openFromTree(d, 'src/草稿.vx');
    await typeAtEnd('// mine');
    await discardInGit('src/草稿.vx');
    await d.waitFor('[data-tab-id="src/草稿.vx"] [data-testid="tab-changed-outside"]', 'the changed-outside mark');
    await pageShows(d, '文件已在外部更改');
    await d.click(tab('src/草稿.vx'));
    await shownFile(d, 'src/草稿.vx');
    assert.equal(await shownText(d), '包名 演示\n// 第二版\n// mine');
    assert.equal(onDisk('src/草稿.vx'), FILES['src/草稿.vx'][0]);
  });

  test('a clean tab shows an equal-length change its file took on disk', async () => {
    await openFromTree(d, 'src/改动.vx');
    assert.equal(await shownText(d), '包名 演示\n// 修改的内容\n');
    await discardInGit('src/改动.vx');
    await d.click(tab('src/改动.vx'));
    await until(async () => (await shownText(d)) === '包名 演示\n// 原来的内容\n', 'the discarded text in the tab');
    assert.equal(await d.count('[data-tab-id="src/改动.vx"] [data-testid="tab-changed-outside"]'), 0);
  });

  test('a diff tab of a modified file shows its hunks and counts as Git has them', async () => {
    await d.click(control('Git'));
    await d.click({ css: '[data-testid="git-file-row"][data-path="src/差异.vx"]' });
    const view = '[data-testid="git-diff-view"]';
    await d.waitFor(`${view} [data-testid="diff-line"]`, 'the diff lines');
    const [added, deleted] = git('diff', '--numstat', '--', 'src/差异.vx').split('\t');
    const shown = await d.run((view) => {
      const text = (id) => document.querySelector(`${view} [data-testid="${id}"]`).innerText;
      return {
        added: text('diff-additions'),
        deleted: text('diff-deletions'),
        side: text('diff-side'),
        lines: [...document.querySelectorAll(`${view} [data-testid="diff-line"]`)].map(
          (r) => r.dataset.origin + r.lastElementChild.textContent,
        ),
        tab: document.querySelector('[data-tab-id="diff://working/src/差异.vx"]').innerText.trim(),
        breadcrumbs: document.querySelectorAll('[data-testid="breadcrumbs"]').length,
      };
    }, view);
    assert.deepEqual(shown, {
      added,
      deleted,
      side: '工作区',
      lines: [
        ' 包名 演示',
        ' 类 甲',
        '-\t变量 x : 整数 = 1',
        '+\t变量 x : 整数 = 2',
        '+\t变量 y : 整数 = 3',
        ' 结束 类',
      ],
      tab: '差异.vx',
      breadcrumbs: 0,
    });
  });

  test('diagnostic markers: shown for a .vx file with their message on hover, gone on a .md tab, back on the .vx tab', async () => {
    const squiggles = () => d.count(`${EDITOR} .squiggly-error`);
    await openFromTree(d, 'src/主程序.vx');
    await until(async () => (await squiggles()) > 0, 'the type error marker');
    // The pointer resting on the marked text shows the error's message. A hover asked for while a lint replaces
    // the markers can be dropped: then the pointer moves off and rests there again.
    for (let attempt = 1; ; attempt++) {
      await d.hover({ line: 4, word: '"一"' });
      try {
        await until(
          async () => (await hoverText(d)).includes('变量"乙"初始值和声明类型不匹配'),
          'the error’s hover',
          7000,
        );
        break;
      } catch (e) {
        if (attempt === 3) throw e;
        await d.hover(testId('status-bar'));
      }
    }
    await d.hover(testId('status-bar'));
    await d.click(tab('notes.md'));
    await shownFile(d, 'notes.md');
    assert.equal(await squiggles(), 0);
    await d.click(tab('src/主程序.vx'));
    await shownFile(d, 'src/主程序.vx');
    await until(async () => (await squiggles()) > 0, 'the marker again');
  });

  test("the outline of the shown file moves the cursor to a method; the page's menu replaces the editor's at the pointer", async () => {
    await d.click(tab('src/主程序.vx'));
    await shownFile(d, 'src/主程序.vx');
    await d.click({ css: '[data-testid="outline-list"] *', text: '试()', exact: true });
    await d.cursorAt({ line: 3, column: 5 }, 'the cursor on the method');
    // The page's menu opens where the pointer is: cut and copy only with a selection; "全选" selects the text.
    const at = await editorMenu.open(d);
    const paper = await d.run(() => {
      const r = document.querySelector('[data-testid="context-menu"]')?.getBoundingClientRect();
      return r && { left: r.left, top: r.top };
    });
    assert.ok(
      paper && Math.abs(paper.left - at.x) <= 2 && Math.abs(paper.top - at.y) <= 2,
      `menu at ${JSON.stringify(paper)}, pointer at ${JSON.stringify(at)}`,
    );
    assert.equal(await editorMenu.disabled(d, '剪切'), 'true');
    assert.equal(await editorMenu.disabled(d, '复制'), 'true');
    await d.click(editorMenu.item('全选'));
    await d.cursorAt({ selected: BROKEN.length }, 'everything selected');
    await editorMenu.open(d);
    assert.equal(await editorMenu.disabled(d, '复制'), null);
    await d.press('Escape');
    await d.waitGone('[data-testid="context-menu"]');
  });

  test('a standard-library file refuses typing with the read-only message', async () => {
    const name = readdirSync(LIBRARY).find((n) => n.endsWith('.vx'));
    await openFromTree(d, `基本库/${name}`);
    const before = await shownText(d);
    await d.click(EDITOR_TEXT);
    await d.type('x');
    // The message beside the cursor (the editor also announces it to assistive technology, unseen).
    await d.until(
      () => document.querySelector('.monaco-editor-overlaymessage')?.textContent.includes('此文件属于基本库，无法编辑'),
      'the read-only message',
    );
    assert.equal(await shownText(d), before);
    assert.equal(onDisk(`基本库/${name}`), readFileSync(join(LIBRARY, name), 'utf8'));
  });

  test('a rename from the tree’s menu types into its own box, never into the open file', async () => {
    // The editor has the keyboard when the menu opens: the box must take it from there.
    await openFromTree(d, 'src/旧名.vx');
    await d.click(EDITOR_TEXT);
    await d.rightClick(treeRow('src/旧名.vx'));
    await d.click({ css: '[data-testid="context-menu"] [role="menuitem"]', text: '重命名' });
    await d.until(
      () => document.activeElement?.matches('[data-testid="tree-inline-input"]'),
      'the rename box with the keyboard',
    );
    // The box offers the name without its extension selected: what is typed replaces it.
    await d.type('xinming');
    await d.press('Enter');
    await until(() => existsSync(join(project, 'src/xinming.vx')), 'the renamed file');
    assert.equal(existsSync(join(project, 'src/旧名.vx')), false);
    assert.equal(onDisk('src/xinming.vx'), FILES['src/旧名.vx'][0]);
    await shownFile(d, 'src/xinming.vx');
    assert.equal(await shownText(d), FILES['src/旧名.vx'][0]);
  });

  test('automatic saving: edits in two tabs within 2 s both reach disk', async () => {
    await openSettings(d, 'editor');
    const on = () =>
      d.run(
        () => document.querySelector('[role="switch"][aria-label="自动保存"], input[aria-label="自动保存"]')?.checked,
      );
    if (!(await on())) await d.click({ css: '[role="switch"][aria-label="自动保存"], input[aria-label="自动保存"]' });
    await until(on, 'automatic saving switched on');
    await leaveSettings(d);
    await d.click(tab('src/计数.vx'));
    await shownFile(d, 'src/计数.vx');
    await typeAtEnd(' A');
    await d.click(tab('notes.md'));
    await shownFile(d, 'notes.md');
    await typeAtEnd(' B');
    await until(
      () => onDisk('src/计数.vx').endsWith('// one A') && onDisk('notes.md') === '# notes\ntwo B',
      'both saves',
      6000,
    );
  });

  test("the Git panel's stage button and a history row take clicks", async () => {
    await d.click(control('Git'));
    // The panel first shows the status it last read; the rows move once the current one (with the file
    // renamed since) arrives, and a hover before that lands beside the row.
    await d.waitFor('[data-testid="git-file-row"][data-path="src/xinming.vx"]', 'the current status');
    await clickRowButton({ css: '[data-testid="git-file-row"][data-path="src/计数.vx"][data-staged="false"]' }, '暂存');
    await d.waitFor('[data-testid="git-file-row"][data-path="src/计数.vx"][data-staged="true"]', 'the staged row');
    assert.equal(git('-c', 'core.quotePath=false', 'diff', '--cached', '--name-only'), 'src/计数.vx');
    await d.click(control('Git 日志'));
    const head = git('rev-parse', 'HEAD');
    await d.click({ css: `[data-testid="git-commit-row"][data-id="${head}"]` });
    await d.until(
      () => document.querySelector('[data-testid="git-commit-detail"]')?.textContent.includes('开始'),
      'the commit’s details',
    );
  });

  return () => ({ d, project, git, ...ide });
}

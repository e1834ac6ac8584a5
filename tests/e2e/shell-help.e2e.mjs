// The help page, the quick help panel and the survey reminder in Chromium, on one fake host and one browser.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';
import { DIST, launchBrowser, waitForStart } from './lib/browser.mjs';
import { startFakeHost } from './lib/fakeHost.mjs';

const SURVEY = 'https://forms.vexorin-ide.org/feedback';

// Each chapter's list label, heading, and its tables as "header|header:row count".
const chapters = [
  ['welcome', '快速入门', '快速入门', ['特色|说明:6']],
  ['interface', '界面概览', '界面概览', ['面板|说明:5', '面板|说明:4', '标签|说明:4']],
  ['editor', '编辑器', '编辑器', ['操作|快捷键|说明:6', '扩展名|语言:13', '操作|快捷键|说明:13']],
  ['files', '文件管理', '文件管理', ['操作|快捷键|说明:10', '操作|快捷键|说明:9', '操作|快捷键|说明:4']],
  ['search', '搜索与替换', '搜索与替换', ['快捷键|操作:4']],
  ['terminal', '终端', '终端', ['设置项|说明:6']],
  ['git', 'Git 版本控制', 'Git 版本控制', ['操作|说明:5']],
  ['ai', 'AI 助手', 'AI 助手', ['工具|说明:7']],
  ['vexorin', 'VexOrin 语言', 'VexOrin 中文编程语言', ['功能|说明:8']],
  ['theme', '主题与外观', '主题与外观', ['主题|说明:3']],
  ['settings', '设置', '设置', ['类别|说明:13']],
  [
    'shortcuts',
    '快捷键',
    '快捷键',
    ['快捷键|操作:4', '快捷键|操作:10', '快捷键|操作:5', '快捷键|操作:4', '快捷键|操作:2'],
  ],
  ['about', '关于', '关于', ['技术|版本:8']],
];

let host, browser, page;

const chapterList = () => page.getByRole('list', { name: '章节' });
const searchBox = () => page.getByRole('textbox', { name: '搜索文档' });
const listLabels = () => chapterList().getByRole('button').allInnerTexts();
const selectedLabel = () => chapterList().locator('.Mui-selected').allInnerTexts();

async function start(layout) {
  await page.evaluate((state) => localStorage.setItem('vexorin-layout', JSON.stringify({ state, version: 0 })), layout);
  await page.reload();
  await waitForStart(page);
}

async function openDocs() {
  await page.locator('[data-testid="welcome-page"]').getByRole('button', { name: '文档' }).click();
  await page.locator('[data-testid="doc-chapter-welcome"]').waitFor();
}

before(async () => {
  host = await startFakeHost({
    dist: DIST,
    handlers: { get_recent_projects: () => [], 'plugin:window|is_maximized': () => false },
  });
  browser = await launchBrowser();
  page = browser.page;
  // The page's own clock, so that the reminder's 30 seconds and 15 minutes can be skipped.
  await page.clock.install();
  await browser.context.route(`${SURVEY}**`, (route) => route.fulfill({ contentType: 'text/html', body: 'form' }));
  await page.goto(host.url);
  // The reminder stays off until its own test, so that it covers nothing the other tests click.
  await start({ surveyPopupEnabled: false });
});

// A failed test leaves the next one on the welcome page all the same.
afterEach(async () => {
  const docs = page.locator('[data-testid="docs-page"]');
  if (await docs.count()) await docs.getByRole('button', { name: '返回' }).click();
  await page.locator('[data-testid="welcome-page"]').waitFor();
});

after(async () => {
  await browser?.close();
  await host?.close();
});

test('every chapter opens with its heading and its tables', async () => {
  await openDocs();
  assert.deepEqual(
    await listLabels(),
    chapters.map((c) => c[1]),
  );
  for (const [id, label, title, tables] of chapters) {
    await chapterList().getByRole('button', { name: label, exact: true }).click();
    const chapter = page.locator(`[data-testid="doc-chapter-${id}"]`);
    await chapter.waitFor();
    assert.equal(await chapter.locator('h6').first().innerText(), title);
    const shown = await chapter
      .locator('table')
      .evaluateAll((all) =>
        all.map(
          (t) =>
            [...t.querySelectorAll('th')].map((th) => th.textContent).join('|') +
            ':' +
            t.querySelectorAll('tbody tr').length,
        ),
      );
    assert.deepEqual(shown, tables, id);
    assert.deepEqual(await selectedLabel(), [label]);
  }
  await page.getByRole('button', { name: '返回' }).click();
  await page.locator('[data-testid="docs-page"]').waitFor({ state: 'detached' });
});

test('a search narrows the list; clearing it returns to the chapter shown before', async () => {
  await openDocs();
  await chapterList().getByRole('button', { name: '终端', exact: true }).click();
  await searchBox().fill('ctrl+s');
  const results = page.locator('[data-testid="doc-search-result"]');
  const cards = (await results.allInnerTexts()).map((t) => t.split(/\n+/));
  assert.deepEqual(cards, [
    ['文件管理', '...到 AI 上下文 刷新 文件保存 保存 Ctrl+S 自动保存'],
    ['快捷键', '快捷键 Ctrl+S 保存 Ctrl+N 新建 Ctrl+W 关闭 Ctrl+, 设置 Ctrl+Z...'],
  ]);
  await page.getByText('找到 2 个匹配章节').waitFor();
  assert.deepEqual(await listLabels(), ['文件管理', '快捷键']);
  assert.deepEqual(await selectedLabel(), []);
  await page.getByRole('button', { name: '清除搜索' }).click();
  await page.locator('[data-testid="doc-chapter-terminal"]').waitFor();
  assert.deepEqual(await selectedLabel(), ['终端']);
  assert.equal(await searchBox().inputValue(), '');

  // Only spaces: no search, yet the clear button shows.
  await searchBox().fill('   ');
  await page.locator('[data-testid="doc-chapter-terminal"]').waitFor();
  assert.equal((await listLabels()).length, 13);
  assert.ok(await page.getByRole('button', { name: '清除搜索' }).isVisible());

  await searchBox().fill('Ctrl + S');
  await page.getByText('无匹配章节').waitFor();
  await page.getByText('未找到与「Ctrl + S」相关的内容').waitFor();

  // A result card opens its chapter and empties the box.
  await searchBox().fill('放弃修改');
  await results.first().click();
  await page.locator('[data-testid="doc-chapter-git"]').waitFor();
  assert.equal(await searchBox().inputValue(), '');
  assert.deepEqual(await selectedLabel(), ['Git 版本控制']);

  // Leaving and coming back starts afresh.
  await page.getByRole('button', { name: '返回' }).click();
  await page.locator('[data-testid="welcome-page"]').waitFor();
  await openDocs();
  assert.deepEqual(await selectedLabel(), ['快速入门']);
  assert.equal(await searchBox().inputValue(), '');
  await page.getByRole('button', { name: '返回' }).click();
  await page.locator('[data-testid="docs-page"]').waitFor({ state: 'detached' });
});

test('the query is echoed as text: markup typed into the box runs nothing', async () => {
  await openDocs();
  const query = '<img src=x onerror="window.__vxInjected=1">';
  await searchBox().fill(query);
  await page.getByText(`未找到与「${query}」相关的内容`).waitFor();
  await page.waitForTimeout(300);
  const probe = await page.evaluate(() => ({
    injected: window.__vxInjected ?? null,
    images: document.querySelectorAll('[data-testid="doc-search-results"] img').length,
  }));
  assert.deepEqual(probe, { injected: null, images: 0 });
  await page.getByRole('button', { name: '返回' }).click();
  await page.locator('[data-testid="docs-page"]').waitFor({ state: 'detached' });
});

test('the quick help panel: 帮助 hides and shows it afresh, 文档 opens the help page, back leads to welcome', async () => {
  // Into the editor page without a project: the settings page's back button leads there.
  await page.locator('[data-testid="welcome-page"]').getByRole('button', { name: '设置' }).click();
  await page.getByRole('button', { name: '返回' }).click();
  const strip = page.locator('[data-testid="right-activity-strip"]');
  const panel = page.locator('[data-testid="quick-help-panel"]');
  await strip.getByRole('button', { name: '帮助', exact: true }).click();
  await panel.waitFor();
  await panel.getByRole('button', { name: '快捷键参考' }).click();
  await panel.getByRole('button', { name: '编辑操作' }).click();
  assert.equal(await panel.locator('[data-testid="shortcut-row"]').count(), 7);
  await strip.getByRole('button', { name: '帮助', exact: true }).click();
  await panel.waitFor({ state: 'detached' });
  await strip.getByRole('button', { name: '帮助', exact: true }).click();
  await panel.waitFor();
  assert.equal(await panel.getByRole('button', { name: '编辑操作' }).count(), 0);
  assert.ok(await panel.getByText('在左侧文件浏览器中点击文件开始编辑').isVisible());

  await panel.getByRole('button', { name: '文档' }).click();
  await page.locator('[data-testid="doc-chapter-welcome"]').waitFor();
  await page.getByRole('button', { name: '返回' }).click();
  await page.locator('[data-testid="welcome-page"]').waitFor();
  await page.locator('[data-testid="docs-page"]').waitFor({ state: 'detached' });
  assert.equal(await panel.count(), 0);
});

test('the survey card comes at 30 s and every 15 minutes; 填写问卷 uses the opener, else a new window', async () => {
  await start({ surveyPopupEnabled: true });
  const card = page.locator('[data-testid="survey-popup"]');
  const openerCalls = () => host.calls.filter((c) => c.cmd === 'plugin:opener|open_url').map((c) => c.args.url);
  // The exact timing is the unit tests'; here the start-up itself has already used some of the 30 seconds.
  await page.clock.fastForward('00:31');
  await card.waitFor();
  assert.equal(await card.getByText('帮助我们改进').count(), 1);

  // This host's opener refuses: the form opens in a new window of the browser.
  const popup = browser.context.waitForEvent('page');
  await card.getByRole('button', { name: '填写问卷' }).click();
  const form = await popup;
  await form.waitForLoadState();
  assert.equal(form.url(), SURVEY);
  await form.close();
  assert.deepEqual(openerCalls(), [SURVEY]);
  await card.waitFor({ state: 'detached' });

  host.handlers['plugin:opener|open_url'] = () => null;
  await page.clock.fastForward('15:00');
  await card.waitFor();
  await card.getByRole('button', { name: '填写问卷' }).click();
  await card.waitFor({ state: 'detached' });
  assert.deepEqual(openerCalls(), [SURVEY, SURVEY]);
  assert.equal(browser.context.pages().length, 1);
});

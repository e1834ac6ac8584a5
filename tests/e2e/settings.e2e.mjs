// The settings page in Chromium against the real native side in browser mode: the page starts without asking
// anything of another host; each section opens from the list; the light theme re-colours the workbench; a
// custom theme goes out through a real download and comes back through the file chooser with the same
// colours; a background picture chosen from a file shows behind the page and is still there after a reload.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, ROOT, startServer } from './harness.mjs';
import { pixelAt, waitForStart } from './lib/browser.mjs';
import { until } from './lib/wait.mjs';
import { leaveSettings, openSettings as openSettingsPage, storedLayout } from './lib/settings.mjs';

const RED_PNG = join(ROOT, 'tests', 'fixtures', 'images', 'red-64.png');

let server;
let browser;
let page;
let scratch;
// Every request the browser made, from the first page load on.
const requests = [];

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-settings-e2e-'));
  server = await startServer();
  browser = await launchBrowser();
  page = browser.page;
  browser.context.on('request', (r) => requests.push(r.url()));
  await page.goto(server.url);
  await waitForStart(page);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const stored = () => storedLayout(page);
const openSettings = () => openSettingsPage(page);
const back = () => leaveSettings(page);
const section = (id) => page.getByTestId(`settings-nav-${id}`).click();
const chooseTheme = async (label) => {
  await page.getByTestId('theme-mode').click();
  await page.getByRole('option', { name: label, exact: true }).click();
  await page.getByRole('listbox').waitFor({ state: 'detached' });
};

test('the page starts without a request to any other host than its own', () => {
  const own = (url) => url.startsWith(server.origin + '/') || url.startsWith(`ws://127.0.0.1:${server.port}/`);
  const foreign = requests.filter((url) => !own(url) && !url.startsWith('data:') && !url.startsWith('blob:'));
  assert.deepEqual(foreign, []);
  // The bundled fonts came from the page's own assets.
  assert.ok(
    requests.some((url) => url.endsWith('.woff2')),
    'no font was loaded',
  );
});

test('each section opens from the list, and every opening starts at 外观', async () => {
  await openSettings();
  const entries = await page
    .locator('[data-testid^="settings-nav-"]')
    .evaluateAll((els) => els.map((e) => [e.dataset.testid.slice('settings-nav-'.length), e.textContent]));
  assert.deepEqual(entries, [
    ['appearance', '外观'],
    ['themeEditor', '主题编辑器'],
    ['editor', '编辑器'],
    ['stdlib', '基本库'],
    ['terminal', '终端'],
    ['ai', 'AI 助手'],
    ['agent', 'Agent 权限'],
    ['font', '字体'],
    ['keymap', '快捷键'],
    ['plugins', '插件'],
    ['git', 'Git'],
    ['storage', '存储'],
    ['developer', '开发者选项'],
    ['about', '关于'],
  ]);
  for (const [id, label] of entries) {
    await section(id);
    const heading = page.getByTestId(`settings-section-${id}`).locator('h6').first();
    // A heading names its section, sometimes at more length ("Agent 权限配置").
    assert.ok((await heading.textContent()).startsWith(label), `${id}: ${await heading.textContent()}`);
  }
  await back();
  await openSettings();
  await page.getByTestId('settings-section-appearance').waitFor();
  await back();
});

// The workbench's empty editor area, above its empty-state picture and text.
const EDITOR_AREA = [420, 120];

test('switching to the light theme re-colours the workbench', async () => {
  await openSettings();
  await back(); // the settings page leads back to the workbench
  await page.getByTestId('title-bar').waitFor();
  const dark = await pixelAt(page, ...EDITOR_AREA);
  await openSettings();
  await chooseTheme('浅色');
  await back();
  const light = await pixelAt(page, ...EDITOR_AREA);
  assert.deepEqual(dark, [30, 30, 30]);
  assert.deepEqual(light, [245, 245, 245]);
  assert.equal((await stored()).themeMode, 'light');
  await openSettings();
  await chooseTheme('深色');
  await back();
});

test('a custom theme: made, renamed, re-coloured, exported, deleted and imported back alike', async () => {
  await openSettings();
  await section('themeEditor');
  await page.getByRole('button', { name: '基于深色创建' }).click();
  const card = page.getByTestId('theme-card');
  await page.getByLabel('主题名称').fill('海洋/深处');
  await page.getByLabel('背景色文本').fill('#102030');
  await card.getByRole('button', { name: '应用' }).click();
  await back();
  assert.deepEqual(await pixelAt(page, ...EDITOR_AREA), [16, 32, 48]);

  await openSettings();
  await section('themeEditor');
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    card.getByRole('button', { name: '导出', exact: true }).click(),
  ]);
  // A name never names a folder: the separator is part of the file name.
  assert.equal(download.suggestedFilename(), '海洋_深处.vexorin-theme.json');
  const file = join(scratch, download.suggestedFilename());
  await download.saveAs(file);
  const exported = readFileSync(file, 'utf8');
  assert.equal(
    exported,
    JSON.stringify(
      {
        name: '海洋/深处',
        baseMode: 'dark',
        colors: {
          primary: '#569cd6',
          secondary: '#c586c0',
          background: '#102030',
          paper: '#252526',
          divider: '#3c3c3c',
          textPrimary: '#cccccc',
          textSecondary: '#858585',
        },
      },
      null,
      2,
    ),
  );

  // Deleting the applied theme falls back to the dark theme.
  await card.getByRole('button', { name: '删除' }).click();
  await card.waitFor({ state: 'detached' });
  assert.equal((await stored()).themeMode, 'dark');

  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: '导入主题' }).click(),
  ]);
  await chooser.setFiles(file);
  await card.waitFor();
  const [back_] = (await stored()).customThemes;
  assert.match(back_.id, /^custom-\d+-0$/);
  assert.deepEqual({ ...back_, id: undefined }, { ...JSON.parse(exported), id: undefined });
  // Imported themes are not applied until chosen; chosen, they give the same colours as before.
  assert.equal(await page.getByTestId('import-message').count(), 0);
  await section('appearance');
  await chooseTheme('海洋/深处');
  await back();
  assert.deepEqual(await pixelAt(page, ...EDITOR_AREA), [16, 32, 48]);

  // A file that is not JSON leaves a message and adds nothing.
  await openSettings();
  await section('themeEditor');
  const junk = join(scratch, 'junk.json');
  const { writeFileSync } = await import('node:fs');
  writeFileSync(junk, '{ not json');
  const [again] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: '导入主题' }).click(),
  ]);
  await again.setFiles(junk);
  assert.equal(await page.getByTestId('import-message').textContent(), '文件解析失败，请确认是有效的 JSON 文件');
  assert.equal((await stored()).customThemes.length, 1);
  await section('appearance');
  await chooseTheme('深色');
  await back();
});

test('a background picture chosen from a file shows behind the page and survives a reload', async () => {
  await openSettings();
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: '选择图片' }).click(),
  ]);
  await chooser.setFiles(RED_PNG);
  await page.getByAltText('背景预览').waitFor();
  assert.equal(await page.getByRole('button', { name: '清除' }).count(), 1);
  await back();
  // The dark surface at 85 % over the red picture. Each reading waits for the page's slide back from the
  // settings page to settle.
  const mixed = [Math.round(0.85 * 30 + 0.15 * 255), Math.round(0.85 * 30), Math.round(0.85 * 30)];
  const settlesTo = async (want, tolerance, what) => {
    let got;
    const near = () => got.every((v, i) => Math.abs(v - want[i]) <= tolerance);
    const settled = async () => {
      got = await pixelAt(page, ...EDITOR_AREA);
      return near();
    };
    await until(settled, what, 5000).catch(() => assert.fail(`${what}: got ${got}, want about ${want}`));
  };
  await settlesTo(mixed, 2, 'the picture behind the page');

  await page.reload();
  await waitForStart(page);
  await openSettings();
  await back();
  await settlesTo(mixed, 2, 'the picture after the reload');

  await openSettings();
  await page.getByRole('button', { name: '清除' }).click();
  await page.getByAltText('背景预览').waitFor({ state: 'detached' });
  await back();
  await settlesTo([30, 30, 30], 0, 'the plain surface once cleared');
});

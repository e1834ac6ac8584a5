// The settings that keep data, in Chromium against the real native side in browser mode: a recorded key
// combination survives a reload; the storage section measures a fresh profile without creating the picture
// database, clears everything, and a picture saved afterwards is kept; font sizes chosen in the font section
// reach the terminal, the stored settings and the previews. The server keeps API keys in a keyring of its own.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, ROOT, startServer } from './harness.mjs';
import { waitForStart } from './lib/browser.mjs';
import { startKeyring } from './lib/keyring.mjs';
import { leaveSettings, openSettings as openSettingsPage, showSection, storedLayout } from './lib/settings.mjs';

const RED_PNG = join(ROOT, 'tests', 'fixtures', 'images', 'red-64.png');

let keyring;
let server;
let browser;
let page;

before(async () => {
  keyring = await startKeyring();
  server = await startServer({ env: { SHELL: '/bin/sh', DBUS_SESSION_BUS_ADDRESS: keyring.address } });
  browser = await launchBrowser();
  page = browser.page;
  await page.goto(server.url);
  await waitForStart(page);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await keyring?.stop();
});

// A native command called beside the page, as the page would call it.
const native = async (cmd, args) => {
  const c = await connectRaw(server);
  try {
    const reply = await c.call(cmd, args);
    assert.equal(reply.ok, true, `${cmd}: ${reply.error}`);
    return reply.value;
  } finally {
    c.close();
  }
};

const stored = () => storedLayout(page);
const openSettings = () => openSettingsPage(page);
const back = () => leaveSettings(page);
const section = (id) => showSection(page, id);
const reload = async () => {
  await page.reload();
  await waitForStart(page);
};

// The databases of the page's origin, by name and version.
const databases = () =>
  page.evaluate(async () =>
    (await indexedDB.databases()).map((d) => `${d.name}@${d.version}`).sort((a, b) => a.localeCompare(b)),
  );
// The records of the picture store, or null when the database or its store does not exist.
const pictureRecords = () =>
  page.evaluate(async () => {
    if (!(await indexedDB.databases()).some((d) => d.name === 'vexorin-bg')) return null;
    const db = await new Promise((resolve, reject) => {
      const r = indexedDB.open('vexorin-bg');
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    try {
      if (!db.objectStoreNames.contains('images')) return null;
      return await new Promise((resolve) => {
        const r = db.transaction('images').objectStore('images').getAllKeys();
        r.onsuccess = () => resolve(r.result);
      });
    } finally {
      db.close();
    }
  });
const sizes = async () => {
  await page.getByTestId('storage-total').filter({ hasNotText: '计算中...' }).waitFor();
  return Object.fromEntries(
    await Promise.all(
      ['layout', 'ai', 'agent', 'bg'].map(async (key) => [
        key,
        await page.getByTestId(`storage-row-${key}`).getByTestId('storage-size').textContent(),
      ]),
    ),
  );
};
const choosePicture = async () => {
  await section('appearance');
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: '选择图片' }).click(),
  ]);
  await chooser.setFiles(RED_PNG);
  await page.getByAltText('背景预览').waitFor();
};

test('a recorded key combination is kept across a reload', async () => {
  await openSettings();
  await section('keymap');
  const row = page.getByTestId('key-row-save');
  await row.getByTestId('key-chip').click();
  const field = page.getByRole('textbox', { name: '快捷键录入' });
  await page.keyboard.down('Control');
  await page.waitForFunction(() => document.querySelector('input[aria-label="快捷键录入"]')?.value === 'Ctrl + ...');
  await page.keyboard.press('h');
  await page.keyboard.up('Control');
  await field.waitFor({ state: 'detached' });
  assert.match(await row.textContent(), /保存文件\(已修改\)Ctrl \+ H/);

  await reload();
  await openSettings();
  await section('keymap');
  assert.match(await page.getByTestId('key-row-save').textContent(), /\(已修改\)Ctrl \+ H/);
  assert.equal((await stored()).keyBindings.find((b) => b.action === 'save').keys, 'Ctrl + H');
  await page.getByText('重置全部', { exact: true }).click();
  assert.equal((await stored()).keyBindings.find((b) => b.action === 'save').keys, 'Ctrl + S');
  await back();
});

test('measuring creates no database, and a picture saves even where an empty database was left', async () => {
  // The page's start-up made the picture database already; measuring leaves the list as it is.
  const atStart = await databases();
  assert.deepEqual(atStart, ['vexorin-bg@1']);
  await openSettings();
  await section('storage');
  assert.equal((await sizes()).bg, '0 B');
  assert.deepEqual(await databases(), atStart);

  // Without the database, measuring shows 0 B and still does not make it.
  await page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const r = indexedDB.deleteDatabase('vexorin-bg');
        r.onsuccess = resolve;
        r.onerror = () => reject(r.error);
      }),
  );
  await section('about');
  await section('storage');
  assert.equal((await sizes()).bg, '0 B');
  assert.equal(await page.getByRole('button', { name: '清除背景图片' }).isDisabled(), true);
  assert.deepEqual(await databases(), []);

  // A database of that name without its store, as a careless reader would leave behind.
  await page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const r = indexedDB.open('vexorin-bg');
        r.onsuccess = () => resolve(r.result.close());
        r.onerror = () => reject(r.error);
      }),
  );
  await choosePicture();
  assert.deepEqual(await pictureRecords(), ['background']);
  assert.deepEqual(await databases(), ['vexorin-bg@2']);
  await section('storage');
  assert.match((await sizes()).bg, /KB$/);
  await back();
});

test('clearing everything empties every store, and a picture chosen afterwards still saves', async () => {
  await native('set_ai_api_key', { presetId: 'deepseek', apiKey: 'sk-e2e' });
  await page.evaluate(() => {
    localStorage.setItem('vexorin-ai', JSON.stringify({ state: { messages: ['x'.repeat(300)] }, version: 0 }));
    localStorage.setItem('vexorin-agent', JSON.stringify({ state: { agentEnabled: false }, version: 0 }));
  });
  await openSettings();
  await section('storage');
  const before = await sizes();
  for (const key of ['layout', 'ai', 'agent', 'bg']) assert.notEqual(before[key], '0 B', key);

  await page.getByRole('button', { name: '清除全部缓存' }).click();
  await page.getByText('所有缓存数据已清除，部分设置将在刷新后重置为默认值').waitFor();
  assert.deepEqual(await sizes(), { layout: '0 B', ai: '0 B', agent: '0 B', bg: '0 B' });
  assert.equal(await page.getByTestId('storage-total').textContent(), '0 B');
  assert.deepEqual(
    await page.evaluate(() => ['vexorin-layout', 'vexorin-ai', 'vexorin-agent'].map((k) => localStorage.getItem(k))),
    [null, null, null],
  );
  assert.deepEqual(await pictureRecords(), []);
  // The assistant's keys went with its data.
  assert.equal(await native('get_ai_api_key', { presetId: 'deepseek' }), null);

  await choosePicture();
  assert.deepEqual(await pictureRecords(), ['background']);
  await reload();
  await openSettings();
  await page.getByAltText('背景预览').waitFor();
  await page.getByRole('button', { name: '清除', exact: true }).click();
  await page.getByAltText('背景预览').waitFor({ state: 'detached' });
  await back();
});

// The font the terminal last drew its cells with, as its canvas reports it.
const terminalFont = () =>
  page
    .getByTestId('terminal-view')
    .locator('canvas')
    .evaluate((c) => c.getContext('2d').font);

test('font sizes chosen in the font section reach the terminal, the previews and the store', async () => {
  // The workbench without a project, through the settings page and back, with one terminal open.
  await openSettings();
  await back();
  await page.getByRole('button', { name: '新建终端' }).click();
  await page.getByTestId('terminal-view').waitFor();
  await page.waitForFunction(() =>
    document.querySelector('[data-testid="terminal-view"] canvas')?.getContext('2d').font.startsWith('13px'),
  );

  await openSettings();
  await section('font');
  const slider = (name) => page.getByRole('slider', { name, exact: true });
  await slider('字体大小').focus();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await slider('终端字体大小').focus();
  await page.keyboard.press('End');
  const fontSize = (id) => page.getByTestId(id).evaluate((el) => getComputedStyle(el).fontSize);
  assert.equal(await fontSize('editor-font-preview'), '16px');
  assert.equal(await fontSize('terminal-font-preview'), '24px');
  assert.equal(await page.getByText('字体大小: 16px', { exact: true }).count(), 1);
  await back();
  await page.waitForFunction(() =>
    document.querySelector('[data-testid="terminal-view"] canvas')?.getContext('2d').font.startsWith('24px'),
  );
  assert.match(await terminalFont(), /^24px "?JetBrains Mono"?/);

  await reload();
  const fonts = (await stored()).fontSettings;
  assert.equal(fonts.fontSize, 16);
  assert.equal(fonts.terminalFontSize, 24);
  await openSettings();
  await section('terminal');
  assert.equal(await page.getByText('字体大小: 24px', { exact: true }).count(), 1);
  await back();
});

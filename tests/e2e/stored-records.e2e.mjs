// Damaged stored settings, in Chromium against the real native side in browser mode: for each damaged member
// (alone, or all three records damaged at once) the page starts, opens a project and shows every settings
// section without an error; the damaged member is back at its default and the user's other settings are kept.
// A stored record the page cannot read at all is kept aside before anything is written.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, ROOT, startServer } from './harness.mjs';
import { waitForStart } from './lib/browser.mjs';
import * as editorPage from './lib/editorPage.mjs';
import { leaveSettings, openSettings, showSection, storedLayout } from './lib/settings.mjs';
import { until } from './lib/wait.mjs';

const SECTIONS = [
  'appearance',
  'themeEditor',
  'editor',
  'stdlib',
  'terminal',
  'ai',
  'agent',
  'font',
  'keymap',
  'plugins',
  'git',
  'storage',
  'developer',
  'about',
];
const DEFAULTS = JSON.parse(
  readFileSync(join(ROOT, 'frontend', 'base', 'testdata', 'layout-defaults.json'), 'utf8'),
).state;

// The user's own settings, beside which each case damages members.
const LAYOUT = { themeMode: 'light', editorSettings: { tabSize: 8 } };
const AI = { settings: { maxTokens: 100 } };
const AGENT = { agentEnabled: true, permissionConfig: { mode: 'autonomous' } };

const merge = (base, damage) => {
  const out = { ...base };
  for (const [k, v] of Object.entries(damage ?? {}))
    out[k] = v && typeof v === 'object' && !Array.isArray(v) && base[k] ? { ...base[k], ...v } : v;
  return out;
};

// Each case: the damage per record, the members the page names, and the defaults that must come back.
const CASES = [
  { name: 'custom themes as an object', layout: { customThemes: {} }, named: ['vexorin-layout.customThemes'] },
  { name: 'custom themes as a text', layout: { customThemes: 'x' }, named: ['vexorin-layout.customThemes'] },
  {
    name: 'custom themes of no themes',
    layout: { customThemes: [null, 1] },
    named: ['vexorin-layout.customThemes.0', 'vexorin-layout.customThemes.1'],
  },
  { name: 'the bottom panel as null', layout: { bottomPanel: null }, named: ['vexorin-layout.bottomPanel'] },
  {
    name: 'key bindings of no rows',
    layout: { keyBindings: [1, 'x', null] },
    named: ['vexorin-layout.keyBindings.0', 'vexorin-layout.keyBindings.1', 'vexorin-layout.keyBindings.2'],
  },
  {
    name: 'an interface scale that is no number',
    layout: { appearanceSettings: { uiScale: 'big' } },
    named: ['vexorin-layout.appearanceSettings.uiScale'],
  },
  {
    name: 'font settings of wrong types',
    layout: { fontSettings: { fontSize: 'big', lineHeight: null, uiFontSize: [13], fontFamily: 5 } },
    named: ['fontSize', 'lineHeight', 'uiFontSize', 'fontFamily'].map((m) => `vexorin-layout.fontSettings.${m}`),
  },
  {
    name: 'a temperature that is no number',
    ai: { settings: { temperature: 'hot' } },
    named: ['vexorin-ai.settings.temperature'],
    shown: ['温度 (Temperature): 0.7'],
  },
  {
    name: 'skills of no skills',
    ai: { skills: [{ triggerKeywords: 'x' }] },
    named: ['vexorin-ai.skills.0'],
    shown: ['代码解释'],
  },
  {
    name: 'tool permissions of no rows',
    agent: { permissionConfig: { permissions: [1, null] } },
    named: ['vexorin-agent.permissionConfig.permissions.0', 'vexorin-agent.permissionConfig.permissions.1'],
    shown: ['读取文件'],
  },
  {
    name: 'all three records damaged at once',
    layout: { bottomPanel: null, appearanceSettings: { uiScale: 'big' } },
    ai: { settings: { temperature: 'hot' } },
    agent: { permissionConfig: { permissions: [1, null] } },
    named: [
      'vexorin-layout.bottomPanel',
      'vexorin-layout.appearanceSettings.uiScale',
      'vexorin-ai.settings.temperature',
      'vexorin-agent.permissionConfig.permissions.0',
      'vexorin-agent.permissionConfig.permissions.1',
    ],
    shown: ['温度 (Temperature): 0.7', '读取文件'],
  },
];

let scratch;
let project;
let server;
let browser;
let control;
let page;
const errors = [];

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-stored-e2e-'));
  project = join(scratch, '项目');
  mkdirSync(join(project, 'src'), { recursive: true });
  writeFileSync(join(project, 'src', 'a.vx'), '包名 演示\n');
  server = await startServer();
  browser = await launchBrowser();
  control = await connectRaw(server);
  page = browser.page;
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(server.url);
  await waitForStart(page);
});

after(async () => {
  control?.close();
  await browser?.close();
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const record = (state) => JSON.stringify({ state, version: 0 });

async function startWith(items) {
  await page.evaluate((items) => {
    localStorage.clear();
    for (const [key, text] of Object.entries(items)) localStorage.setItem(key, text);
  }, items);
  errors.length = 0;
  browser.logs.length = 0;
  await page.reload();
  await waitForStart(page);
}

for (const c of CASES) {
  test(`a damaged member: ${c.name}`, async () => {
    await startWith({
      'vexorin-layout': record(merge(LAYOUT, c.layout)),
      'vexorin-ai': record(merge(AI, c.ai)),
      'vexorin-agent': record(merge(AGENT, c.agent)),
    });
    if ((await page.getByTestId('recent-project').count()) > 0) {
      await page.getByTestId('recent-project').first().click();
      await page.getByTestId('title-bar').waitFor();
    } else {
      await editorPage.openProject(page, control, project);
    }
    await editorPage.openFromTree(page, 'src/a.vx');
    await openSettings(page);
    const seen = [];
    for (const id of SECTIONS) {
      await showSection(page, id);
      seen.push(await page.getByTestId(`settings-section-${id}`).innerText());
    }
    const text = seen.join('\n');
    assert.match(text, /最大 Token 数: 100/, "the assistant's other settings are kept");
    assert.ok(text.includes('自主模式'), "the agent's mode is kept");
    for (const s of c.shown ?? []) assert.ok(text.includes(s), `the default comes back: ${s}`);
    await leaveSettings(page);
    assert.equal(await page.getByTestId('page-error').count(), 0);
    assert.deepEqual(errors, []);

    // Each member is named once in the console.
    const named = browser.logs
      .map((l) => /^\[StoredRecord\] (\S+) /.exec(l)?.[1])
      .filter(Boolean)
      .sort();
    assert.deepEqual(named, [...c.named].sort());
    // The page rewrote the layout on its way here: the damaged members at their defaults, the user's kept.
    const stored = await storedLayout(page);
    assert.equal(stored.themeMode, 'light');
    assert.equal(stored.editorSettings.tabSize, 8);
    for (const key of Object.keys(c.layout ?? {})) {
      if (key === 'appearanceSettings' || key === 'fontSettings') {
        for (const m of Object.keys(c.layout[key])) assert.deepEqual(stored[key][m], DEFAULTS[key][m], `${key}.${m}`);
      } else {
        assert.deepEqual(stored[key], DEFAULTS[key], key);
      }
    }
  });
}

test('an unreadable layout record is kept aside before the page writes the defaults over it', async () => {
  const foreign = JSON.stringify({ state: { themeMode: 'light' }, version: 7 });
  await startWith({ 'vexorin-layout': foreign });
  await openSettings(page);
  await leaveSettings(page);
  await until(async () => (await storedLayout(page)).themeMode === 'dark', 'the defaults written');
  const aside = await page.evaluate(() =>
    Object.keys(localStorage)
      .filter((k) => k.startsWith('vexorin-layout.unreadable-'))
      .map((k) => localStorage.getItem(k)),
  );
  assert.deepEqual(aside, [foreign]);
});

// The assistant as a user meets it, in Chromium against the real native side in browser mode (with a keyring of
// its own) and an OpenAI-compatible service on loopback: the key typed in the settings lands in the Secret
// Service and nowhere in local storage; the index built from the settings page is cited in the next question's
// prompt; the answer streams in; tool cards ask first and approve or reject on disk; stop ends a long answer;
// HTML and a javascript: link in a reply stay inert; the size slider stores whole steps.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { askAssistant, chatPanel, startAssistantRig, useCustomPreset } from './lib/assistant.mjs';
import { waitForStart } from './lib/browser.mjs';
import { leaveSettings, openSettings, showSection } from './lib/settings.mjs';
import { answerPicker, until } from './lib/wait.mjs';

const KEY = 'sk-e2e-panel-41c7d2';
let rig;
let server;
let page;
let service;
let control;
let scratch;
let project;
// Dialogs the page opened (an alert from a reply would land here).
const dialogs = [];

before(async () => {
  scratch = realpathSync(mkdtempSync(join(tmpdir(), 'vexorin-assistant-panel-')));
  project = join(scratch, '助手项目');
  mkdirSync(join(project, 'src'), { recursive: true });
  writeFileSync(
    join(project, 'src', 'billing.ts'),
    'export function computeInvoiceTotal(items: number[]) {\n  return items.reduce((a, b) => a + b, 0);\n}\n',
  );
  writeFileSync(join(project, 'notes.txt'), 'alpha beta');
  // Slow enough that a streamed answer is seen growing.
  rig = await startAssistantRig({ chatOptions: { chunkDelayMs: 40 } });
  ({ server, service, control, page } = rig);
  page.on('dialog', (d) => {
    dialogs.push(d.message());
    d.dismiss().catch(() => {});
  });
});

after(async () => {
  await rig?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const native = async (cmd, args) => {
  const reply = await control.call(cmd, args);
  assert.equal(reply.ok, true, `${cmd}: ${reply.error}`);
  return reply.value;
};

const storedAgent = () =>
  page.evaluate(() => JSON.parse(localStorage.getItem('vexorin-agent') ?? '{"state":{}}').state);

const panel = () => chatPanel(page);
const lastBubble = () => panel().getByTestId('chat-bubble').last();
const lastCard = () => panel().getByTestId('tool-call-card').last();

const ask = (text) => askAssistant(page, text);

async function waitForSendButton() {
  await panel().getByRole('button', { name: '发送' }).waitFor();
}

test('the size slider: a stored size that is no whole step shows rounded, and a move stores whole 32 KiB steps', async () => {
  await openSettings(page);
  await showSection(page, 'agent');
  const section = page.getByTestId('settings-section-agent');
  await section.getByRole('switch', { name: 'Agent 代码编写' }).check();
  // A limit written by hand (or by another version) that is no multiple of the step.
  await page.evaluate(() => {
    const record = JSON.parse(localStorage.getItem('vexorin-agent'));
    record.state.permissionConfig.maxFileSizeBytes = 100_000;
    localStorage.setItem('vexorin-agent', JSON.stringify(record));
  });
  await page.reload();
  await waitForStart(page);
  await openSettings(page);
  await showSection(page, 'agent');
  await section.getByTestId('advanced-toggle').click();
  const sizeLabel = section.getByText(/^最大文件大小: /);
  assert.equal(await sizeLabel.textContent(), '最大文件大小: 98 KB');
  await section.getByRole('slider', { name: '最大文件大小' }).focus();
  await page.keyboard.press('ArrowRight');
  await until(async () => (await storedAgent()).permissionConfig.maxFileSizeBytes !== 100_000, 'the stored size');
  const bytes = (await storedAgent()).permissionConfig.maxFileSizeBytes;
  assert.equal(bytes % (32 * 1024), 0, `stored ${bytes}`);
  assert.equal(await sizeLabel.textContent(), `最大文件大小: ${bytes / 1024} KB`);
  await page.keyboard.press('End');
  await until(async () => (await storedAgent()).permissionConfig.maxFileSizeBytes === 2048 * 1024, 'the largest size');
  // Back to the welcome page for the next test.
  await page.reload();
  await waitForStart(page);
});

test('the key typed in the settings is in the Secret Service, not in local storage; the index is built there', async () => {
  await page.getByTestId('welcome-page').getByRole('button', { name: '打开项目' }).click();
  await answerPicker(control, project);
  await page.getByTestId('title-bar').waitFor();

  const section = await useCustomPreset(page, { url: service.url, key: KEY, model: 'e2e-model' });
  await until(async () => (await native('get_ai_api_key', { presetId: 'custom' })) === KEY, 'the key in the keyring');
  const storage = await page.evaluate(() => JSON.stringify({ ...localStorage }));
  assert.ok(storage.includes(service.url), 'the address is stored');
  assert.ok(!storage.includes(KEY), 'the key is not in local storage');

  await section.getByText('尚未创建索引').waitFor();
  await section.getByRole('button', { name: '构建索引' }).click();
  await section.getByText('索引已创建').waitFor();
  const card = await section.getByTestId('index-status').textContent();
  assert.match(card, /1 个文件/);
  assert.match(card, /3 行代码/);
  await section.getByRole('button', { name: '重新构建' }).waitFor();
  await section.getByRole('button', { name: '重置索引' }).waitFor();
  await leaveSettings(page);
});

test('a question streams its answer in, and its prompt cites a snippet of the project from the index', async () => {
  await page.getByTestId('right-activity-strip').getByRole('button', { name: 'AI 助手' }).click();
  await panel().waitFor();
  await panel().getByText('索引就绪').waitFor();
  const pieces = ['账单', '总额', '由 ', '`computeInvoiceTotal`', ' 计算，', '它把', '所有', '项目', '相加。'];
  service.script({ text: pieces });
  // Every text the answer's bubble shows on its way, as the page draws it.
  await page.evaluate(() => {
    const seen = (window.__answerTexts = []);
    const list = document.querySelector('[data-testid="chat-messages"]');
    new MutationObserver(() => {
      const replies = list.querySelectorAll('[data-role="assistant"]');
      const text = replies[replies.length - 1]?.querySelector('[data-testid="chat-bubble"]')?.textContent;
      if (text && text !== seen.at(-1)) seen.push(text);
    }).observe(list, { subtree: true, childList: true, characterData: true });
  });
  await ask('computeInvoiceTotal 是做什么的？');
  const whole = '账单总额由 computeInvoiceTotal 计算，它把所有项目相加。';
  await until(async () => (await lastBubble().textContent()) === whole, 'the whole answer');
  const seen = await page.evaluate(() => window.__answerTexts);
  assert.ok(seen.length >= 3, `the answer grew in steps: ${JSON.stringify(seen)}`);
  assert.equal(await lastBubble().locator('code').textContent(), 'computeInvoiceTotal');

  const [request] = service.chatRequests().slice(-1);
  const system = request.body.messages[0].content;
  assert.ok(system.includes('【本地代码索引检索结果】'), 'the prompt has the index section');
  assert.ok(system.includes('[文件: src/billing.ts | function computeInvoiceTotal'), system);
  assert.ok(system.includes('return items.reduce((a, b) => a + b, 0);'));
  const summary = panel().getByTestId('context-summary').last();
  assert.match(await summary.textContent(), /1 索引/);
  await summary.getByRole('button').click();
  await summary.getByText('• function computeInvoiceTotal (src/billing.ts)').waitFor();
});

test('a tool card asks first: approve changes the file on disk, reject leaves it', async () => {
  // Agent mode is on since the first test; the mode is supervised, so every call waits.
  service.script(
    { toolCalls: [{ name: 'edit_file', arguments: { path: 'notes.txt', search: 'beta', replace: 'gamma' } }] },
    { text: ['已改好。'] },
  );
  await ask('把 beta 改成 gamma');
  await until(
    async () =>
      (await lastCard()
        .getAttribute('data-state')
        .catch(() => null)) === 'waiting',
    'the card',
  );
  assert.equal(readFileSync(join(project, 'notes.txt'), 'utf8'), 'alpha beta');
  assert.match(await lastCard().textContent(), /"replace": "gamma"/);
  await lastCard().getByRole('button', { name: '允许执行' }).click();
  await until(() => readFileSync(join(project, 'notes.txt'), 'utf8') === 'alpha gamma', 'the edit on disk');
  await until(async () => (await lastBubble().textContent()) === '已改好。', 'the closing answer');
  assert.match(await panel().getByTestId('tool-call-card').last().textContent(), /✅ 完成/);

  service.script(
    { toolCalls: [{ name: 'edit_file', arguments: { path: 'notes.txt', search: 'alpha', replace: 'omega' } }] },
    { text: ['好的，不改。'] },
  );
  await ask('把 alpha 改成 omega');
  await until(async () => (await lastCard().getAttribute('data-state')) === 'waiting', 'the second card');
  await lastCard().getByRole('button', { name: '拒绝' }).click();
  await until(async () => (await lastBubble().textContent()) === '好的，不改。', 'the answer after the refusal');
  assert.equal(readFileSync(join(project, 'notes.txt'), 'utf8'), 'alpha gamma');
  await waitForSendButton();
});

test('stop ends a long answer and keeps what arrived', async () => {
  service.script({ endless: true });
  const before = service.chatRequests().length;
  await ask('写一篇很长的文章');
  await until(async () => ((await lastBubble().textContent()) ?? '').split(' ').length > 5, 'a part of the answer');
  await panel().getByRole('button', { name: '停止' }).click();
  await waitForSendButton();
  const partial = await lastBubble().textContent();
  await until(() => service.chatRequests()[before]?.closedEarly, 'the request to end');
  await page.waitForTimeout(300);
  assert.equal(await lastBubble().textContent(), partial);
});

test('HTML and a javascript: link in a reply render as text; no script runs', async () => {
  service.script({
    text: [
      '看这里 <img src=x onerror=alert(1)> 和 ',
      '[点我](javascript:alert(2)) 以及 <a href="javascript:alert(3)">这</a>',
    ],
  });
  await ask('给我一张图');
  await until(async () => ((await lastBubble().textContent()) ?? '').includes('这</a>'), 'the reply');
  const bubble = lastBubble();
  assert.equal(await bubble.locator('img, script, iframe').count(), 0);
  assert.equal(await bubble.locator('a').count(), 0);
  assert.match(await bubble.textContent(), /<img src=x onerror=alert\(1\)>/);
  await bubble.getByText('点我').click();
  await page.waitForTimeout(300);
  assert.deepEqual(dialogs, []);
  assert.equal(await page.evaluate(() => location.origin), server.origin);
});

// The assistant's chat transport where it really runs: a page on the app's origin calls an OpenAI-compatible
// service on another origin (tests/lib/chatService.mjs answers CORS as a hosted service does), streams the
// reply, and its agent edits a temp project through the real bridge once the user approves. Once in Chromium
// (browser mode) and once in the real WebKitGTK window, whose custom scheme is the origin there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, startServer } from './harness.mjs';
import { bundleModule } from './lib/bundle.mjs';
import { cleanup, launchHarness, makeDist, makeHome, startDisplay } from './window-lib.mjs';
import { startChatService } from '../lib/chatService.mjs';

const KEY = 'sk-e2e-5d1c8b';
let bundle, service, project;

before(async () => {
  [bundle, service] = await Promise.all([
    bundleModule([
      "export { createChatSession, chatErrorText } from './ai/chatSession.ts';",
      "export { useAgentStore } from './ai/agentStore.ts';",
      "export { useAiChatStore } from './ai/aiChatStore.ts';",
      "export { provideOpenProject } from './base/openProject.ts';",
    ]),
    startChatService(),
  ]);
  project = realpathSync(mkdtempSync(join(tmpdir(), 'vexorin-assistant-e2e-')));
});

after(async () => {
  await service?.close();
  await cleanup();
  if (project) rmSync(project, { recursive: true, force: true });
});

// Runs in the page: one turn whose edit waits for the user, who approves it; answers what the page saw.
// `report(step)` tells the test how far it got.
async function oneTurn({ url, key, project }, report) {
  const m = await import('/assistant.js');
  m.provideOpenProject({
    projectPath: () => project,
    openFiles: () => new Map(),
    openTabs: () => [],
    activeTab: () => null,
    updateFileContent: () => {},
    refreshFileTree: async () => {},
    moveFiles: async (_from, _to, run) => void (await run()),
    deleteFiles: async (_path, run) => void (await run()),
    holdFiles: (_path, run) => run(),
  });
  const chat = m.useAiChatStore.getState();
  chat.setSettings({ activePresetId: 'custom', useCodeIndex: false });
  chat.updatePreset('custom', { apiUrl: url, apiKey: key, model: 'e2e-model' });
  m.useAgentStore.getState().setAgentEnabled(true);
  m.useAgentStore.getState().setPermissionConfig({ mode: 'autonomous' });
  const session = m.createChatSession();
  session.useSession.getState().setInput('把 beta 改成 gamma');
  const turn = session.send();
  for (let i = 0; i < 500 && !m.useAgentStore.getState().pendingApproval; i++)
    await new Promise((r) => setTimeout(r, 10));
  await report({ waiting: m.useAgentStore.getState().pendingApproval?.toolName ?? null });
  m.useAgentStore.getState().answerApproval(true);
  await turn;
  const s = session.useSession.getState();
  const last = s.messages.at(-1);
  return {
    status: s.status,
    error: s.error ? m.chatErrorText(s.error) : null,
    text: (last?.parts ?? [])
      .filter((p) => p.type === 'text')
      .map((p) => p.text)
      .join(''),
    tools: (last?.parts ?? []).filter((p) => p.type.startsWith('tool-')).map((p) => `${p.type}:${p.state}`),
  };
}

function scriptTurn() {
  writeFileSync(join(project, 'notes.txt'), 'alpha beta');
  service.requests.length = 0;
  service.script(
    { toolCalls: [{ name: 'edit_file', arguments: { path: 'notes.txt', search: 'beta', replace: 'gamma' } }] },
    { text: ['改', '好了。'] },
  );
}

function checkTurn(result, origin) {
  assert.deepEqual(result, {
    status: 'ready',
    error: null,
    text: '改好了。',
    tools: ['tool-edit_file:output-available'],
  });
  assert.equal(readFileSync(join(project, 'notes.txt'), 'utf8'), 'alpha gamma');
  const posts = service.chatRequests();
  assert.equal(posts.length, 2);
  for (const post of posts) {
    assert.equal(post.headers.origin, origin);
    assert.equal(post.headers.authorization, `Bearer ${KEY}`);
  }
  // The preflight asks for no header the service does not allow.
  const preflight = service.requests.find((r) => r.method === 'OPTIONS');
  assert.ok(preflight, `a preflight was sent: ${JSON.stringify(service.requests.map((r) => [r.method, r.headers]))}`);
  const asked = preflight.headers['access-control-request-headers'].split(',').map((h) => h.trim().toLowerCase());
  assert.deepEqual(asked.sort(), ['authorization', 'content-type']);
}

test('in Chromium on the browser-mode origin', async () => {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const { page } = browser;
    await page.route(`${server.origin}/assets/**`, (route) => route.abort());
    await page.route(`${server.origin}/assistant.js`, (route) =>
      route.fulfill({ contentType: 'text/javascript', body: bundle }),
    );
    await page.goto(`${server.origin}/__e2e__/assistant#token=${server.token}`);
    await page.evaluate(() => import('/assistant.js'));
    // While requests are routed the browser driver answers CORS preflights itself; the service must see them.
    await page.unrouteAll();
    scriptTurn();
    const steps = [];
    await page.exposeFunction('reportStep', async (step) => {
      steps.push(step);
      // While the edit waits, the file is as it was.
      step.fileWhileWaiting = readFileSync(join(project, 'notes.txt'), 'utf8');
    });
    const result = await page.evaluate(
      `(${oneTurn})(${JSON.stringify({ url: service.url, key: KEY, project })}, window.reportStep)`,
    );
    assert.deepEqual(steps, [{ waiting: 'edit_file', fileWhileWaiting: 'alpha beta' }]);
    checkTurn(result, server.origin);
  } finally {
    await browser.close();
    await server.stop();
  }
});

test('in the WebKitGTK window, from its custom scheme', async () => {
  const display = await startDisplay();
  const home = makeHome(display);
  try {
    scriptTurn();
    const args = JSON.stringify({ url: service.url, key: KEY, project });
    const dist = makeDist(
      home.root,
      `const result = await (${oneTurn})(${args}, (step) => r({ step }));\nawait r({ result });`,
    );
    writeFileSync(join(dist, 'assistant.js'), bundle);
    const run = launchHarness(home, dist);
    const step = await run.report((rep) => rep.step);
    assert.deepEqual(step, { waiting: 'edit_file' });
    checkTurn(await run.report((rep) => rep.result), 'vexorin://localhost');
  } finally {
    await cleanup();
    home.remove();
  }
});

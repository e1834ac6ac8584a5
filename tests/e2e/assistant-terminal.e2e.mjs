// The assistant's terminal tool as a user meets it, in Chromium against the real native side in browser mode (a
// keyring of its own) and an OpenAI-compatible service on loopback: the card shows the command line and its
// folder before anything runs; an approved `ls` sends the listing back to the model; a rejected call and a call
// still waiting when another project is opened run nothing; Stop during a long command ends its processes, and so
// does the program's own end.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { askAssistant, chatPanel, startAssistantRig, useCustomPreset } from './lib/assistant.mjs';
import { leaveSettings, showSection } from './lib/settings.mjs';
import { answerPicker, until } from './lib/wait.mjs';

let rig;
let page;
let service;
let control;
let scratch;
let projectA;
let projectB;

before(async () => {
  scratch = realpathSync(mkdtempSync(join(tmpdir(), 'vexorin-assistant-terminal-')));
  projectA = join(scratch, '项目甲');
  projectB = join(scratch, 'project-b');
  mkdirSync(join(projectA, 'src'), { recursive: true });
  writeFileSync(join(projectA, 'alpha.txt'), 'alpha');
  mkdirSync(projectB);
  rig = await startAssistantRig({ env: { SHELL: '/bin/sh' } });
  ({ service, control, page } = rig);

  await page.getByTestId('welcome-page').getByRole('button', { name: '打开项目' }).click();
  await answerPicker(control, projectA);
  await page.getByTestId('title-bar').waitFor();
  const ai = await useCustomPreset(page, { url: service.url, key: 'sk-e2e-terminal-9a0c', model: 'e2e-model' });
  await ai.getByRole('switch', { name: '启用索引检索' }).uncheck();
  await showSection(page, 'agent');
  const agent = page.getByTestId('settings-section-agent');
  await agent.getByRole('switch', { name: 'Agent 代码编写' }).check();
  // Off by default; the mode stays supervised, so every call asks.
  await agent.getByRole('switch', { name: '执行终端命令' }).check();
  await leaveSettings(page);
  await page.getByTestId('right-activity-strip').getByRole('button', { name: 'AI 助手' }).click();
  await panel().waitFor();
});

after(async () => {
  await rig?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const panel = () => chatPanel(page);
const lastCard = () => panel().getByTestId('tool-call-card').last();
const lastBubble = () => panel().getByTestId('chat-bubble').last();
const cardState = () =>
  lastCard()
    .getAttribute('data-state', { timeout: 1000 })
    .catch(() => null);

// Scripts one call of the terminal tool (and the closing answer, for a turn that gets that far), asks, and waits
// until the call waits for the user.
async function askToRun(command, closing = null) {
  const before = await panel().getByTestId('tool-call-card').count();
  service.script({ toolCalls: [{ name: 'run_terminal', arguments: { command } }] });
  if (closing) service.script({ text: [closing] });
  await askAssistant(page, `运行 ${command}`);
  await until(
    async () => (await panel().getByTestId('tool-call-card').count()) > before && (await cardState()) === 'waiting',
    'the waiting card',
  );
}

// The tool result the model received last.
function lastToolResult() {
  const messages = service.chatRequests().at(-1).body.messages;
  return JSON.parse(messages.filter((m) => m.role === 'tool').at(-1).content);
}

// Running: the process is there and no zombie.
function alive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return !'ZX'.includes(stat[stat.lastIndexOf(')') + 2]);
  } catch {
    return false;
  }
}

async function pidIn(file) {
  await until(() => existsSync(file) && readFileSync(file, 'utf8').endsWith('\n'), file);
  return Number(readFileSync(file, 'utf8'));
}

test('the card shows the command line and the folder; after approval the listing goes back to the model', async () => {
  await askToRun('ls', '项目里有 alpha.txt 和 src。');
  const details = await lastCard().getByTestId('approval-detail').allTextContents();
  assert.deepEqual(details, ['命令:ls', `目录:${projectA}`]);
  const requests = service.chatRequests().length;
  await lastCard().getByRole('button', { name: '允许执行' }).click();
  await until(async () => (await lastBubble().textContent()) === '项目里有 alpha.txt 和 src。', 'the closing answer');
  assert.equal(service.chatRequests().length, requests + 1);
  assert.deepEqual(lastToolResult(), { success: true, output: 'alpha.txt\nsrc\n退出码: 0' });
  assert.match(await lastCard().textContent(), /✅ 完成/);
});

test('a rejected call runs nothing', async () => {
  await askToRun('touch rejected.txt', '不运行了。');
  await lastCard().getByRole('button', { name: '拒绝' }).click();
  await until(async () => (await lastBubble().textContent()) === '不运行了。', 'the answer after the refusal');
  assert.deepEqual(lastToolResult(), { error: '用户拒绝了此操作' });
  assert.equal(existsSync(join(projectA, 'rejected.txt')), false);
});

test('Stop during a long command ends it and its background child', async () => {
  const shellPid = join(projectA, 'sh.pid');
  const childPid = join(projectA, 'bg.pid');
  await askToRun(`sleep 1000 & echo $! > bg.pid; echo $$ > sh.pid; wait`);
  await lastCard().getByRole('button', { name: '允许执行' }).click();
  const [shell, child] = [await pidIn(shellPid), await pidIn(childPid)];
  assert.ok(alive(shell) && alive(child), 'the command runs');
  await panel().getByRole('button', { name: '停止' }).click();
  await panel().getByRole('button', { name: '发送' }).waitFor();
  await until(() => !alive(shell) && !alive(child), 'the command to end');
});

test('opening another project while a call waits refuses it, and the command never runs', async () => {
  const requests = service.chatRequests().length;
  await askToRun('touch switched.txt');
  await page.getByTestId('project-button').click();
  await page.getByRole('menuitem', { name: '打开项目...' }).click();
  await answerPicker(control, projectB);
  await until(
    async () => (await page.getByTestId('title-bar').textContent()).includes('project-b'),
    'the other project',
  );
  await panel().getByRole('button', { name: '发送' }).waitFor();
  assert.notEqual(await cardState(), 'waiting');
  // The turn ended with the switch: the model was not asked again, and nothing ran in either folder.
  assert.equal(service.chatRequests().length, requests + 1);
  assert.equal(existsSync(join(projectA, 'switched.txt')), false);
  assert.equal(existsSync(join(projectB, 'switched.txt')), false);
});

test('a command still running when the program ends ends with it', async () => {
  const pidFile = join(projectB, 'left.pid');
  // Straight through the bridge: no turn is needed for this.
  const reply = rig.control.call('run_shell_command', {
    command: 'sleep 1000 & echo $! > left.pid; wait',
    cwd: projectB,
    projectPath: projectB,
  });
  reply.catch(() => {});
  const child = await pidIn(pidFile);
  assert.ok(alive(child));
  // The command runs in a session of its own: only the program itself can end it.
  assert.deepEqual(await rig.server.stop(), { code: 0, signal: null });
  await until(() => !alive(child), 'the command to end');
});

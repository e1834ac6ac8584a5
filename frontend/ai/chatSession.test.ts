// @vitest-environment node
// A conversation against an OpenAI-compatible service on loopback (tests/lib/chatService.mjs), with the agent's
// tools acting on a temp project through the real native commands.
import { mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { UIMessage } from 'ai';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { startChatService } from '../../tests/lib/chatService.mjs';
import { installNativeHost } from '../../tests/lib/nativeHost.mjs';
import { NO_PROJECT, provideOpenProject } from '../base/openProject';
import { defaultPermissionConfig, useAgentStore } from './agentStore';
import { DEFAULT_SYSTEM_PROMPT, defaultSettings, useAiChatStore } from './aiChatStore';
import { chatErrorText, createChatSession, type ChatSession } from './chatSession';
import { MutableTransport, NO_AGENT_TEXT } from './chatTransport';

const KEY = 'sk-test-7f3a9c1e5b';
const root = realpathSync(mkdtempSync(join(tmpdir(), 'vexorin-chat-')));
let host: Awaited<ReturnType<typeof installNativeHost>>;
let service: Awaited<ReturnType<typeof startChatService>>;
let session: ChatSession;

const notes = () => readFileSync(join(root, 'notes.txt'), 'utf8');
const lastText = (messages: UIMessage[]) =>
  (messages.at(-1)?.parts ?? []).map((p) => (p.type === 'text' ? p.text : '')).join('');

async function send(text: string) {
  session.useSession.getState().setInput(text);
  await session.send();
}

const until = async (check: () => boolean, what: string) => {
  for (let i = 0; i < 500 && !check(); i++) await new Promise((r) => setTimeout(r, 10));
  if (!check()) throw new Error(`waited in vain for ${what}`);
};

beforeAll(async () => {
  [host, service] = await Promise.all([installNativeHost(), startChatService()]);
  provideOpenProject({ ...NO_PROJECT, projectPath: () => root });
}, 30_000);

afterAll(async () => {
  await Promise.all([host?.uninstall(), service?.close()]);
  rmSync(root, { recursive: true, force: true });
});

beforeEach(() => {
  writeFileSync(join(root, 'notes.txt'), 'alpha beta');
  service.requests.length = 0;
  service.fallback = () => ({ text: ['好的。'] });
  const settings = defaultSettings();
  // Trailing slashes are dropped: the request still goes to …/v1/chat/completions.
  settings.presets = settings.presets.map((p) =>
    p.id === 'custom' ? { ...p, apiUrl: `${service.url}//`, apiKey: KEY, model: 'test-model' } : p,
  );
  useAiChatStore.setState({
    settings: { ...settings, activePresetId: 'custom', temperature: 0.3, maxTokens: 321, useCodeIndex: false },
    attachedFiles: [],
  });
  useAgentStore.setState({
    agentEnabled: true,
    permissionConfig: { ...defaultPermissionConfig(), mode: 'autonomous' },
  });
  session = createChatSession();
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

describe('the request and the streamed reply', () => {
  test('carries model, prompt, conversation, temperature, token limit and the tool schemas; the key only as bearer', async () => {
    service.script({ text: ['第一段', '，第二段', '，第三段'] });
    const seen: string[] = [];
    const unsubscribe = session.useSession.subscribe((s) => {
      if (s.messages.at(-1)?.role === 'assistant') seen.push(lastText(s.messages));
    });
    await send('  你好  ');
    unsubscribe();

    // The reply grew piece by piece, in order.
    const distinct = seen.filter((t, i) => t !== seen[i - 1]);
    expect(distinct.at(-1)).toBe('第一段，第二段，第三段');
    expect(distinct.every((t, i) => i === 0 || t.startsWith(distinct[i - 1]))).toBe(true);
    expect(distinct.length).toBeGreaterThanOrEqual(3);
    expect(session.useSession.getState().status).toBe('ready');

    const [request] = service.chatRequests();
    expect(request.path).toBe('/v1/chat/completions');
    const body = request.body;
    expect(body).toMatchObject({ model: 'test-model', temperature: 0.3, max_tokens: 321, stream: true });
    expect(body.messages[0].role).toBe('system');
    expect(body.messages[0].content.startsWith(DEFAULT_SYSTEM_PROMPT)).toBe(true);
    expect(body.messages[0].content).toContain('【Agent 模式】');
    expect(body.messages.slice(1)).toEqual([{ role: 'user', content: '你好' }]);
    const tools = body.tools.map((t: { function: { name: string } }) => t.function.name);
    expect(tools).toEqual(['read_file', 'create_file', 'edit_file', 'create_directory', 'rename_path']);
    const edit = body.tools.find((t: { function: { name: string } }) => t.function.name === 'edit_file').function;
    expect(edit.description).toBe('修改已有文件的内容。使用搜索替换方式精确修改。');
    expect(edit.parameters.required).toEqual(['path', 'search', 'replace']);
    expect(edit.parameters.properties.search.description).toBe('要替换的原始文本（必须精确匹配文件中的内容）');

    expect(request.headers.authorization).toBe(`Bearer ${KEY}`);
    const elsewhere = JSON.stringify({ ...request.headers, authorization: undefined }) + request.rawBody + request.path;
    expect(elsewhere).not.toContain(KEY);
    expect(request.headers['user-agent'] ?? '').not.toContain('ai-sdk');

    const reply = session.useSession.getState().messages.at(-1)!;
    expect(session.useSession.getState().summaries.get(reply.id)).toMatchObject({
      rules: ['中文回复', '代码上下文感知', 'VexOrin 语言专家'],
      promptLength: body.messages[0].content.length,
    });
  });

  test('blank input, an unconfigured preset or a reply under way send nothing', async () => {
    await send('   ');
    expect(session.useSession.getState().input).toBe('   ');
    useAiChatStore.getState().updatePreset('custom', { apiKey: '' });
    await send('你好');
    expect(session.useSession.getState().input).toBe('你好');
    useAiChatStore.getState().updatePreset('custom', { apiKey: KEY });
    service.script({ endless: true });
    const first = send('第一条');
    await until(() => service.chatRequests().length === 1, 'the first request');
    await send('第二条');
    expect(session.useSession.getState().input).toBe('第二条');
    await session.stop();
    await first;
    expect(service.chatRequests()).toHaveLength(1);
  });

  test('without an agent in the cell the transport fails with its text', async () => {
    const transport = new MutableTransport({ current: null });
    await expect(
      transport.sendMessages({
        trigger: 'submit-message',
        chatId: 'c',
        messageId: undefined,
        messages: [],
        abortSignal: undefined,
      }),
    ).rejects.toThrow(NO_AGENT_TEXT);
  });
});

describe('tool calls', () => {
  test('read, then an edit that changes the file only once the user approves it', async () => {
    service.script(
      { toolCalls: [{ name: 'read_file', arguments: { path: 'notes.txt' } }] },
      {
        text: ['要改一下。'],
        toolCalls: [{ name: 'edit_file', arguments: { path: 'notes.txt', search: 'beta', replace: 'gamma' } }],
      },
      { text: ['改好了。'] },
    );
    const turn = send('把 beta 改成 gamma');
    // In autonomous mode the read runs at once; the edit waits.
    await until(() => useAgentStore.getState().pendingApproval !== null, 'the approval request');
    expect(useAgentStore.getState().pendingApproval).toMatchObject({ toolName: 'edit_file' });
    expect(service.chatRequests()).toHaveLength(2);
    const readResult = service.chatRequests()[1].body.messages.find((m: { role: string }) => m.role === 'tool');
    expect(JSON.parse(readResult.content)).toEqual({ file: 'notes.txt', lines: '共 1 行', content: 'alpha beta' });
    await new Promise((r) => setTimeout(r, 100));
    expect(notes()).toBe('alpha beta');

    useAgentStore.getState().answerApproval(true);
    await turn;
    expect(notes()).toBe('alpha gamma');
    const requests = service.chatRequests();
    expect(requests).toHaveLength(3);
    const editResult = requests[2].body.messages.filter((m: { role: string }) => m.role === 'tool').at(-1);
    expect(JSON.parse(editResult.content)).toEqual({ success: true, message: '文件已修改: notes.txt' });

    const parts = session.useSession.getState().messages.at(-1)!.parts;
    const summary = parts
      .filter((p) => p.type.startsWith('tool-') || p.type === 'text')
      .map((p) => ('state' in p && p.type.startsWith('tool-') ? `${p.type}:${p.state}` : p.type));
    expect(summary).toEqual(['tool-read_file:output-available', 'text', 'tool-edit_file:output-available', 'text']);
    expect(lastText(session.useSession.getState().messages)).toBe('要改一下。改好了。');
    expect(useAgentStore.getState()).toMatchObject({ agentRunning: false, turnCallCount: 2 });
  });

  test('the step limit ends a turn whose model keeps calling tools', async () => {
    useAgentStore.getState().setPermissionConfig({ maxToolCallsPerTurn: 3 });
    service.fallback = () => ({ toolCalls: [{ name: 'read_file', arguments: { path: 'notes.txt' } }] });
    await send('一直读');
    expect(service.chatRequests()).toHaveLength(3);
    expect(session.useSession.getState().status).toBe('ready');
  });

  test('stopping while a call waits refuses it: nothing changes on disk', async () => {
    service.script({
      toolCalls: [{ name: 'edit_file', arguments: { path: 'notes.txt', search: 'beta', replace: 'x' } }],
    });
    const turn = send('改');
    await until(() => useAgentStore.getState().pendingApproval !== null, 'the approval request');
    await session.stop();
    await turn;
    expect(useAgentStore.getState().pendingApproval).toBeNull();
    expect(notes()).toBe('alpha beta');
    expect(service.chatRequests()).toHaveLength(1);
  });
});

describe('stop and failures', () => {
  test('a stop while the prompt is still being assembled sends nothing', async () => {
    session.useSession.getState().setInput('算了');
    const turn = session.send();
    await session.stop();
    await turn;
    expect(service.chatRequests()).toHaveLength(0);
    expect(session.useSession.getState()).toMatchObject({ messages: [], preparing: false, status: 'ready' });
  });

  test('stop ends a stream that never ends and keeps what arrived', async () => {
    service.script({ endless: true });
    const turn = send('说个不停');
    await until(() => lastText(session.useSession.getState().messages).length > 10, 'some streamed text');
    await session.stop();
    await turn;
    const state = session.useSession.getState();
    expect(state.status).toBe('ready');
    expect(lastText(state.messages)).toMatch(/^0 1 2 /);
    await until(() => service.chatRequests()[0].closedEarly, 'the service to see the request end');
  });

  test("a refused key shows the service's own text; the next send clears it", async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    service.script({ status: 401, error: { message: 'Authentication Fails, Your api key is invalid', type: 'auth' } });
    await send('你好');
    const state = session.useSession.getState();
    expect(state.status).toBe('error');
    expect(chatErrorText(state.error)).toBe('Authentication Fails, Your api key is invalid');
    expect(errors.mock.calls.some(([tag]) => tag === '[AI SDK] 错误:')).toBe(true);
    expect(service.chatRequests()).toHaveLength(1);

    await send('再试一次');
    expect(session.useSession.getState()).toMatchObject({ status: 'ready', error: undefined });
    // The failed turn's user message stays in the conversation and goes along with the next.
    const users = service.chatRequests()[1].body.messages.filter((m: { role: string }) => m.role === 'user');
    expect(users.map((m: { content: string }) => m.content)).toEqual(['你好', '再试一次']);
  });

  test('an error without a message reads "请求失败"', () => {
    expect(chatErrorText(new Error(''))).toBe('请求失败');
    expect(chatErrorText(undefined)).toBe('请求失败');
  });
});

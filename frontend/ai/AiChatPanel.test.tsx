// The chat panel as a user drives it, against an OpenAI-compatible service on loopback (tests/lib/chatService.mjs)
// and the real native side, whose file commands the agent's tools use on a temp project.
import { mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { act } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { startChatService } from '../../tests/lib/chatService.mjs';
import { startNativeHost } from '../../tests/lib/nativeHost.mjs';
import { defaultLayout, useLayoutStore } from '../base/layoutStore';
import { NO_PROJECT, provideOpenProject } from '../base/openProject';
import { useTestRoot } from '../base/testRoot';
import { AiChatPanel } from './AiChatPanel';
import { REFUSALS, defaultPermissionConfig, useAgentStore } from './agentStore';
import { defaultRules, defaultSettings, useAiChatStore } from './aiChatStore';

const KEY = 'sk-panel-test';
const root = realpathSync(mkdtempSync(join(tmpdir(), 'vexorin-chat-panel-')));
let host: Awaited<ReturnType<typeof startNativeHost>>;
let service: Awaited<ReturnType<typeof startChatService>>;
const view = useTestRoot();

beforeAll(async () => {
  // Chunks far enough apart that React's test scheduler settles between two of them.
  [host, service] = await Promise.all([startNativeHost(), startChatService({ lifetimeMs: 600_000, chunkDelayMs: 40 })]);
  window.__VEXORIN_BRIDGE__ = host.bridge;
  provideOpenProject({ ...NO_PROJECT, projectPath: () => root });
}, 30_000);

afterAll(async () => {
  delete window.__VEXORIN_BRIDGE__;
  await Promise.all([host?.stop(), service?.close()]);
  rmSync(root, { recursive: true, force: true });
});

function configure({ configured = true } = {}) {
  const settings = defaultSettings();
  settings.presets = settings.presets.map((p) =>
    p.id === 'custom' ? { ...p, apiUrl: service.url, apiKey: configured ? KEY : '', model: 'panel-model' } : p,
  );
  useAiChatStore.setState({
    settings: { ...settings, activePresetId: 'custom', useCodeIndex: false, includeActiveFile: false },
    rules: defaultRules(),
    skills: [],
    attachedFiles: [],
  });
}

beforeEach(() => {
  writeFileSync(join(root, 'notes.txt'), 'alpha beta');
  writeFileSync(join(root, 'big.txt'), 'x'.repeat(5000));
  service.requests.length = 0;
  service.fallback = () => ({ text: ['好的。'] });
  useLayoutStore.setState(defaultLayout());
  useAgentStore.setState({ agentEnabled: false, permissionConfig: defaultPermissionConfig() });
  configure();
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

const $ = (selector: string) => view.container.querySelector(selector) as HTMLElement | null;
const $$ = (selector: string) => [...view.container.querySelectorAll<HTMLElement>(selector)];
// Buttons by their accessible name (a tooltip's wrapper carries the same label).
const byLabel = (label: string) => $(`button[aria-label="${label}"]`) as HTMLButtonElement | null;
const input = () => $('textarea[aria-label="消息"]') as HTMLTextAreaElement;
const bubbles = () => $$('[data-testid="chat-bubble"]');
const lastBubble = () => bubbles().at(-1);

const actEnvironment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };

// Lets streamed chunks and native answers arrive, `ms` long or until `check` holds. React renders them on its own
// scheduler meanwhile: an act() scope would wait for a quiet moment that a stream rendering chunk after chunk
// may never give it.
async function pause(ms: number, check: () => unknown = () => false): Promise<boolean> {
  actEnvironment.IS_REACT_ACT_ENVIRONMENT = false;
  try {
    for (const end = Date.now() + ms; Date.now() < end;) {
      if (check()) return true;
      await new Promise((r) => setTimeout(r, 20));
    }
    return !!check();
  } finally {
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = true;
  }
}

async function until(check: () => unknown, what: string, ms = 10_000) {
  if (!(await pause(ms, check))) throw new Error(`waited in vain for ${what}`);
}

const click = (el: Element | null | undefined) => {
  if (!el) throw new Error('nothing to click');
  act(() => {
    el.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
  });
};

function type(text: string) {
  const field = input();
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const press = (init: KeyboardEventInit) =>
  act(() => input().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, ...init })));

function render({ activeTab = null as string | null } = {}) {
  view.render(<AiChatPanel projectPath={root} activeTab={activeTab} />);
}

// Types and sends a message once the previous turn has ended (a busy panel sends nothing).
async function ask(text: string) {
  await until(() => byLabel('停止') === null, 'the end of the previous turn');
  type(text);
  press({});
}

describe('sending and the reply', () => {
  test('without a configured preset the input and send are off and the empty list says where to configure', () => {
    configure({ configured: false });
    render();
    expect(view.container.textContent).toContain('请先在设置 → AI 助手中配置 API');
    expect(input().disabled).toBe(true);
    expect(input().placeholder).toBe('请先配置 API');
    expect(byLabel('发送')!.disabled).toBe(true);
  });

  test('Enter sends the trimmed text, Shift+Enter or a composing input method do not; the user text stays plain', async () => {
    render();
    expect(view.container.textContent).toContain('开始对话吧（已接入 AI SDK）');
    type('**粗** `码`');
    press({ shiftKey: true });
    press({ isComposing: true });
    expect(service.chatRequests()).toHaveLength(0);
    expect(input().value).toBe('**粗** `码`');
    type('  **粗** `码`  ');
    press({});
    expect(input().value).toBe('');
    await until(() => lastBubble()?.textContent === '好的。', 'the reply');
    const user = $('[data-role="user"] [data-testid="chat-bubble"]')!;
    expect(user.textContent).toBe('**粗** `码`');
    expect(user.querySelector('strong, code')).toBeNull();
    expect(service.chatRequests()[0].body.messages.at(-1)).toEqual({ role: 'user', content: '**粗** `码`' });
  });

  test('a reply renders as Markdown; raw HTML stays text and an unsafe link target is not a link', async () => {
    service.script({
      text: [
        '## 标题\n\n',
        '段落 `行内` 与 <img src=x onerror="window.__pwned=1"> 以及 <script>window.__pwned=2</script>\n\n',
        '[危险](javascript:window.__pwned=3) [网站](https://example.org/a) [相对](docs/a.md)\n\n',
        '```js\nconst a = 1;\n```\n\n```\n无语言\n```\n\n> 引用\n\n- 一\n- 二\n\n---\n',
      ],
    });
    render();
    await ask('格式');
    await until(() => lastBubble()?.textContent?.includes('引用'), 'the reply');
    const bubble = lastBubble()!;
    expect(bubble.querySelector('h2')?.textContent).toBe('标题');
    expect(bubble.querySelector('img, script')).toBeNull();
    expect(bubble.textContent).toContain('<img src=x onerror="window.__pwned=1">');
    expect(bubble.textContent).toContain('<script>window.__pwned=2</script>');
    expect((window as { __pwned?: number }).__pwned).toBeUndefined();
    const links = [...bubble.querySelectorAll('a')].map((a) => [a.textContent, a.getAttribute('href')]);
    expect(links).toEqual([
      ['网站', 'https://example.org/a'],
      ['相对', 'docs/a.md'],
    ]);
    expect(bubble.textContent).toContain('危险');
    const site = bubble.querySelector('a')!;
    expect([site.target, site.rel]).toEqual(['_blank', 'noopener noreferrer']);
    expect(bubble.querySelector('pre > code.language-js')?.textContent).toBe('const a = 1;\n');
    // A fenced block without a language is drawn as inline code.
    expect([...bubble.querySelectorAll('code')].map((c) => c.parentElement?.tagName)).toEqual(['P', 'PRE', 'DIV']);
    expect(bubble.querySelector('blockquote')?.textContent).toContain('引用');
    expect(bubble.querySelectorAll('li')).toHaveLength(2);
    expect(bubble.querySelector('hr')).not.toBeNull();
  });

  test('stop ends a long answer: the partial text stays and the stop button turns back into send', async () => {
    service.script({ endless: true });
    render();
    await ask('写很长的回答');
    await until(() => (lastBubble()?.textContent ?? '').length > 20, 'a part of the answer');
    expect(byLabel('发送')).toBeNull();
    expect($('[data-testid="chat-busy"]')).not.toBeNull();
    click(byLabel('停止'));
    await until(() => byLabel('发送') !== null, 'the send button');
    const partial = lastBubble()!.textContent!;
    expect(partial.length).toBeGreaterThan(20);
    await pause(100);
    expect(lastBubble()!.textContent).toBe(partial);
    expect(service.chatRequests()[0].closedEarly).toBe(true);
    expect($('[data-testid="chat-busy"]')).toBeNull();
  });

  test('clear stays usable while a reply streams: the list empties and the turn runs to its end', async () => {
    service.script({ text: Array.from({ length: 30 }, (_, i) => `${i} `) });
    render();
    expect(byLabel('清空对话')!.disabled).toBe(true);
    await ask('数数');
    await until(() => (lastBubble()?.textContent ?? '').includes('3 '), 'the first numbers');
    click(byLabel('清空对话'));
    expect(bubbles()).toHaveLength(0);
    await until(() => service.chatRequests()[0].finished, 'the end of the reply');
    await until(() => byLabel('发送') !== null, 'the end of the turn');
    expect(service.chatRequests()[0].closedEarly).toBe(false);
    // The question is gone; what the running turn goes on to write is its reply.
    expect($$('[data-role="user"]')).toHaveLength(0);
  });

  test("a refused request shows the service's text in the error line; the next send clears it", async () => {
    service.script({ status: 401, error: { message: 'Incorrect API key provided', type: 'invalid_request_error' } });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render();
    await ask('你好');
    await until(() => $('[data-testid="chat-error"]'), 'the error line');
    expect($('[data-testid="chat-error"]')!.textContent).toContain('Incorrect API key provided');
    await ask('再来');
    await until(() => lastBubble()?.textContent === '好的。', 'the second reply');
    expect($('[data-testid="chat-error"]')).toBeNull();
  });

  test('a reply shows the context summary of its send; a send without context shows none; a failed attachment is named', async () => {
    render();
    await ask('第一问');
    await until(() => lastBubble()?.textContent === '好的。', 'the first reply');
    const summary = $('[data-testid="context-summary"]')!;
    expect(summary.textContent).toMatch(/^上下文摘要3 规则\d+ 字符$/);
    click(summary.querySelector('[role="button"]'));
    expect(summary.textContent).toContain('规则: 中文回复、代码上下文感知、VexOrin 语言专家');

    act(() => useAiChatStore.setState({ rules: [] }));
    await ask('第二问');
    await until(() => bubbles().length === 4, 'the second reply');
    expect($$('[data-testid="context-summary"]')).toHaveLength(1);

    // An attachment that cannot be read is named under the reply, without opening the summary.
    act(() => useAiChatStore.getState().addAttachedFile('gone.txt'));
    await ask('第三问');
    await until(() => bubbles().length === 6, 'the third reply');
    const problems = $$('[data-testid="context-problems"]');
    expect(problems).toHaveLength(1);
    expect(problems[0].textContent).toMatch(/^⚠ 附加文件无法读取: gone\.txt \(\S/);
  });
});

describe('tool calls', () => {
  beforeEach(() => useAgentStore.setState({ agentEnabled: true }));
  const cards = () => $$('[data-testid="tool-call-card"]');

  test('a call waiting for approval is shown open; rejecting leaves the file and the model hears the refusal', async () => {
    service.script(
      { toolCalls: [{ name: 'edit_file', arguments: { path: 'notes.txt', search: 'beta', replace: 'gamma' } }] },
      { text: ['好，不改了。'] },
    );
    render();
    await ask('改一下');
    await until(() => cards()[0]?.dataset.state === 'waiting', 'the waiting card');
    const card = cards()[0];
    expect(card.textContent).toContain('edit_file');
    expect(card.textContent).toContain('⏳ 等待确认');
    expect(card.textContent).toContain('参数:');
    expect(card.textContent).toContain('"replace": "gamma"');
    click([...card.querySelectorAll('button')].find((b) => b.textContent === '拒绝'));
    await until(() => lastBubble()?.textContent === '好，不改了。', 'the final answer');
    expect(readFileSync(join(root, 'notes.txt'), 'utf8')).toBe('alpha beta');
    expect(useAgentStore.getState().pendingApproval).toBeNull();
    // A refusal is a result: the card reads done and shows it, once opened.
    const done = cards()[0];
    expect(done.dataset.state).toBe('output-available');
    expect(done.textContent).toContain('✅ 完成');
    expect(done.textContent).not.toContain('参数:');
    click(done.querySelector('[role="button"]'));
    expect(done.textContent).toContain(`"error": "${REFUSALS.rejectedByUser}"`);
    const second = service.chatRequests()[1].body.messages.at(-1);
    expect(second.role).toBe('tool');
    expect(second.content).toContain(REFUSALS.rejectedByUser);
  });

  test('the text around tool calls is one bubble above the cards; a long result is cut in its card', async () => {
    useAgentStore.setState({ permissionConfig: { ...defaultPermissionConfig(), mode: 'autonomous' } });
    service.script(
      { text: ['先看看'], toolCalls: [{ name: 'read_file', arguments: { path: 'big.txt' } }] },
      {
        text: ['，看完了。'],
      },
    );
    render();
    await ask('读 big.txt');
    await until(() => lastBubble()?.textContent === '先看看，看完了。', 'the whole answer');
    const reply = $$('[data-role="assistant"]').at(-1)!;
    expect(reply.querySelectorAll('[data-testid="chat-bubble"]')).toHaveLength(1);
    const [bubble, card] = [...reply.querySelectorAll('[data-testid="chat-bubble"], [data-testid="tool-call-card"]')];
    expect([bubble.getAttribute('data-testid'), card.getAttribute('data-testid')]).toEqual([
      'chat-bubble',
      'tool-call-card',
    ]);
    click(card.querySelector('[role="button"]'));
    const result = [...card.querySelectorAll('pre')].at(-1)!.textContent!;
    expect(result.length).toBe(2000 + '\n...(已截断)'.length);
    expect(result.endsWith('\n...(已截断)')).toBe(true);
  });

  test('closing the panel while a call waits ends the turn and refuses the call', async () => {
    service.script({ toolCalls: [{ name: 'edit_file', arguments: { path: 'notes.txt', search: 'a', replace: 'b' } }] });
    render();
    await ask('改');
    await until(() => useAgentStore.getState().pendingApproval, 'the waiting call');
    view.render(<></>);
    await until(() => useAgentStore.getState().pendingApproval === null, 'the refusal');
    await pause(200);
    expect(readFileSync(join(root, 'notes.txt'), 'utf8')).toBe('alpha beta');
    expect(service.chatRequests()).toHaveLength(1);
  });
});

describe('the rows under the conversation', () => {
  const chips = (testId: string) => $$(`[data-testid="${testId}"] .MuiChip-label`).map((c) => c.textContent);

  test('attachments: one has no "清除全部", two have; a delete mark removes its entry', () => {
    render();
    expect($('[data-testid="chat-attachments"]')).toBeNull();
    act(() => useAiChatStore.getState().addAttachedFile('src/lib/'));
    expect(chips('chat-attachments')).toEqual(['📁 lib']);
    act(() => useAiChatStore.getState().addAttachedFile('src/main.vx'));
    expect(chips('chat-attachments')).toEqual(['📁 lib', 'main.vx', '清除全部']);
    click($('[data-testid="chat-attachments"] .MuiChip-deleteIcon'));
    expect(useAiChatStore.getState().attachedFiles).toEqual(['src/main.vx']);
    act(() => useAiChatStore.getState().addAttachedFile('a.txt'));
    click($$('[data-testid="chat-attachments"] .MuiChip-root').at(-1));
    expect(useAiChatStore.getState().attachedFiles).toEqual([]);
    expect($('[data-testid="chat-attachments"]')).toBeNull();
  });

  test('context chips follow the switches; a diff tab names its file', async () => {
    render({ activeTab: 'diff://working/src/界面/主页.vx' });
    await until(() => chips('chat-context').length === 1, 'the rules chip');
    expect(chips('chat-context')).toEqual(['3 规则']);
    click(byLabel('附加当前文件代码'));
    click(byLabel('启用代码索引检索'));
    expect(useAiChatStore.getState().settings).toMatchObject({ includeActiveFile: true, useCodeIndex: true });
    expect(chips('chat-context')).toEqual(['3 规则', '主页.vx', '索引未建']);
    expect(byLabel('已附加当前文件代码')).not.toBeNull();
  });

  test('the agent button: off it opens the settings, on it switches agent mode off; a right click opens the settings', () => {
    render();
    useLayoutStore.setState({ currentPage: 'editor' });
    click(byLabel('启用 Agent 代码编写'));
    expect(useLayoutStore.getState().currentPage).toBe('settings');
    expect(useAgentStore.getState().agentEnabled).toBe(false);

    useLayoutStore.setState({ currentPage: 'editor' });
    act(() => useAgentStore.setState({ agentEnabled: true }));
    const button = byLabel('Agent 已启用（点击配置）')!;
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    act(() => button.dispatchEvent(menu));
    expect(menu.defaultPrevented).toBe(true);
    expect(useLayoutStore.getState().currentPage).toBe('settings');
    expect(useAgentStore.getState().agentEnabled).toBe(true);
    click(button);
    expect(useAgentStore.getState().agentEnabled).toBe(false);
  });
});

describe('copying a reply', () => {
  test('the copy button says "已复制" once the raw text is on the clipboard, and stays "复制" when refused', async () => {
    const writes: string[] = [];
    let accept = false;
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {
        writeText: async (text: string) => {
          if (!accept) throw new Error('refused');
          writes.push(text);
        },
      },
    });
    document.execCommand = () => false;
    service.script({ text: ['**粗体**'] });
    render();
    await ask('复制');
    await until(() => lastBubble()?.textContent?.includes('粗体'), 'the reply');
    const copy = () => lastBubble()!.querySelector('button')!;
    await act(async () => copy().click());
    expect(copy().getAttribute('aria-label')).toBe('复制');
    accept = true;
    await act(async () => copy().click());
    expect(writes).toEqual(['**粗体**']);
    expect(copy().getAttribute('aria-label')).toBe('已复制');
  });
});

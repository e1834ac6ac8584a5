// The assistant's two settings sections against their real stores; the code index is built, read and reset by
// the real native side on a temp project.
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { act } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { startNativeHost } from '../../tests/lib/nativeHost.mjs';
import { defaultPermissionConfig, useAgentStore } from '../ai/agentStore';
import { NO_INDEX, defaultRules, defaultSettings, defaultSkills, useAiChatStore } from '../ai/aiChatStore';
import { useTestRoot } from '../base/testRoot';
import { useProjectStore } from '../project/projectStore';
import { AgentPermissionPage, sizeFromSlider, sizeLabel } from './AgentPermissionPage';
import { AiAssistantSection, splitKeywords } from './AiAssistantSection';

const root = realpathSync(mkdtempSync(join(tmpdir(), 'vexorin-ai-settings-')));
const project = join(root, 'project');
let host: Awaited<ReturnType<typeof startNativeHost>>;
// The commands the page sent, by name.
const sent: string[] = [];
const view = useTestRoot();

beforeAll(async () => {
  host = await startNativeHost();
  window.__VEXORIN_BRIDGE__ = {
    invoke: (cmd, args) => {
      sent.push(cmd);
      return host.bridge.invoke(cmd, args as Record<string, unknown>);
    },
    listen: host.bridge.listen,
  };
  mkdirSync(join(project, 'src'), { recursive: true });
  writeFileSync(join(project, 'src', 'main.ts'), 'export function greet() {\n  return 1;\n}\n');
  writeFileSync(join(project, 'src', 'util.py'), 'def helper():\n    pass\n');
}, 30_000);

afterAll(async () => {
  delete window.__VEXORIN_BRIDGE__;
  await host?.stop();
  rmSync(root, { recursive: true, force: true });
});

beforeEach(() => {
  sent.length = 0;
  useAiChatStore.setState({
    settings: defaultSettings(),
    rules: defaultRules(),
    skills: defaultSkills(),
    indexStatus: NO_INDEX,
    indexBuilding: false,
  });
  useAgentStore.setState({ agentEnabled: false, permissionConfig: defaultPermissionConfig() });
  useProjectStore.setState({ currentProjectPath: null });
});

afterEach(() => vi.restoreAllMocks());

const text = () => view.container.textContent ?? '';
const $ = (selector: string) => view.container.querySelector(selector) as HTMLElement | null;
const $$ = (selector: string) => [...view.container.querySelectorAll<HTMLElement>(selector)];
const button = (name: string, within: ParentNode = view.container) =>
  [...within.querySelectorAll('button')].find(
    (b) => b.getAttribute('aria-label') === name || b.textContent?.trim() === name,
  ) as HTMLButtonElement | undefined;
const click = (el: Element | null | undefined) => {
  if (!el) throw new Error('nothing to click');
  act(() => {
    el.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
  });
};
const settle = () => act(() => new Promise((r) => setTimeout(r, 20)));

async function until(check: () => unknown, what: string) {
  for (const end = Date.now() + 10_000; Date.now() < end;) {
    if (check()) return;
    await settle();
  }
  throw new Error(`waited in vain for ${what}`);
}

// The text field labelled `label` (the n-th of that label).
function field(label: string, n = 0, within: ParentNode = view.container): HTMLInputElement | HTMLTextAreaElement {
  const labels = [...within.querySelectorAll('label')].filter((l) => l.textContent?.replace(/\s*\*$/, '') === label);
  const id = labels[n]?.getAttribute('for');
  const el = id ? within.querySelector(`[id="${id}"]`) : null;
  if (!el) throw new Error(`no field ${label}`);
  return el as HTMLInputElement;
}

function type(el: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

// Opens a drop-down and picks the option with that text.
function choose(combobox: Element | null, option: string) {
  if (!combobox) throw new Error('no drop-down');
  act(() => combobox.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 })));
  const item = [...document.querySelectorAll('[role="option"]')].find((o) => o.textContent?.trim() === option);
  click(item);
}

describe('AI 助手: the model service', () => {
  test('without a project only the index hint shows there; the other parts work', () => {
    view.render(<AiAssistantSection />);
    expect(text()).toContain('请先打开一个项目文件夹，才能构建代码索引。');
    expect(button('构建索引')).toBeUndefined();
    expect(text()).not.toContain('启用索引检索');
    expect(text()).toContain('AI 规则');
    type(field('模型名称'), 'deepseek-reasoner');
    expect(useAiChatStore.getState().settings.presets[0].model).toBe('deepseek-reasoner');
    expect(sent).not.toContain('get_index_status');
  });

  test("switching the service shows that preset's fields, and what was typed stays with its preset", () => {
    view.render(<AiAssistantSection />);
    expect(field('API 地址').value).toBe('https://api.deepseek.com/v1');
    expect(field('API Key').getAttribute('type')).toBe('password');
    choose($('[data-testid="ai-preset"] [role="combobox"]'), '自定义');
    expect(useAiChatStore.getState().settings.activePresetId).toBe('custom');
    expect(field('API 地址').value).toBe('');
    type(field('API 地址'), 'http://127.0.0.1:9/v1');
    type(field('模型名称'), 'local-model');
    choose($('[data-testid="ai-preset"] [role="combobox"]'), 'OpenAI');
    expect([field('API 地址').value, field('模型名称').value]).toEqual(['https://api.openai.com/v1', 'gpt-4o-mini']);
    choose($('[data-testid="ai-preset"] [role="combobox"]'), '自定义');
    expect([field('API 地址').value, field('模型名称').value]).toEqual(['http://127.0.0.1:9/v1', 'local-model']);
  });

  test('an active preset that does not exist shows the drop-down without the fields', () => {
    useAiChatStore.setState({ settings: { ...defaultSettings(), activePresetId: 'gone' } });
    view.render(<AiAssistantSection />);
    expect($('[data-testid="ai-preset"]')).not.toBeNull();
    expect(() => field('API 地址')).toThrow();
  });

  test('the generation settings show their values; the temperature to one decimal', () => {
    useAiChatStore.setState({ settings: { ...defaultSettings(), temperature: 1, maxTokens: 4096 } });
    view.render(<AiAssistantSection />);
    expect(text()).toContain('温度 (Temperature): 1.0');
    expect(text()).toContain('最大 Token 数: 4096');
    type(field('系统提示词'), '你是测试助手');
    expect(useAiChatStore.getState().settings.systemPrompt).toBe('你是测试助手');
    click($('input[aria-label="流式输出"]'));
    expect(useAiChatStore.getState().settings.streamEnabled).toBe(false);
  });
});

describe('AI 助手: the code index', () => {
  test('build, rebuild and reset follow the native index; two clicks during one build start one build', async () => {
    await host.bridge.invoke('reset_code_index', { projectPath: project });
    useProjectStore.setState({ currentProjectPath: project });
    view.render(<AiAssistantSection />);
    await until(() => sent.includes('get_index_status'), 'the status request');
    await settle();
    expect($('[data-testid="index-status"]')!.textContent).toBe('尚未创建索引');
    expect(button('重置索引')).toBeUndefined();

    click(button('构建索引'));
    expect($('[data-testid="index-progress"]')).not.toBeNull();
    click(button('构建索引'));
    await until(() => text().includes('索引已创建'), 'the built index');
    expect(sent.filter((c) => c === 'build_code_index')).toHaveLength(1);
    expect($('[data-testid="index-progress"]')).toBeNull();
    const card = $('[data-testid="index-status"]')!.textContent!;
    expect(card).toContain('2 个文件');
    expect(card).toMatch(/\d+ 个代码片段/);
    expect(card).toContain('5 行代码');
    expect(card).toContain('创建时间: ');
    expect(button('重新构建')).toBeDefined();

    click(button('重置索引'));
    await until(() => text().includes('尚未创建索引'), 'the reset');
    expect(button('重置索引')).toBeUndefined();
    expect(await host.bridge.invoke('get_index_status', { projectPath: project })).toEqual({
      exists: false,
      meta: null,
    });
  });

  test('opening the section reads the status of an index built before', async () => {
    await host.bridge.invoke('build_code_index', { projectPath: project });
    useProjectStore.setState({ currentProjectPath: project });
    view.render(<AiAssistantSection />);
    await until(() => text().includes('索引已创建'), 'the stored index');
    expect(button('重新构建')).toBeDefined();
  });

  test('a failed build is only logged; the card stays and the build button works again', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    // Where the index folders would go there is a file, so the index cannot be written.
    const indexRoot = join(dirname(host.server.home), 'data', 'VexOrinIDE', 'code_index');
    rmSync(indexRoot, { recursive: true, force: true });
    writeFileSync(indexRoot, 'not a folder');
    try {
      useProjectStore.setState({ currentProjectPath: project });
      view.render(<AiAssistantSection />);
      await until(() => sent.includes('get_index_status'), 'the status request');
      click(button('构建索引'));
      await until(() => errors.mock.calls.length > 0, 'the logged failure');
      expect(errors.mock.calls[0][0]).toBe('构建索引失败:');
      expect(useAiChatStore.getState().indexBuilding).toBe(false);
      expect($('[data-testid="index-status"]')!.textContent).toBe('尚未创建索引');
      expect($('[data-testid="index-progress"]')).toBeNull();
    } finally {
      rmSync(indexRoot, { force: true });
    }
    click(button('构建索引'));
    await until(() => text().includes('索引已创建'), 'a build that works again');
  });
});

describe('AI 助手: rules and skills', () => {
  test('a new rule needs a name and content other than blanks; it is stored trimmed and enabled', () => {
    useAiChatStore.setState({ rules: [] });
    view.render(<AiAssistantSection />);
    click(button('添加规则'));
    const form = $('[data-testid="new-rule"]')!;
    type(field('规则名称', 0, form), '  简洁  ');
    type(field('规则内容', 0, form), '   ');
    expect(button('确认添加', form)!.disabled).toBe(true);
    type(field('规则内容', 0, form), ' 回答不超过三句 ');
    click(button('确认添加', form));
    expect(useAiChatStore.getState().rules).toMatchObject([{ name: '简洁', content: '回答不超过三句', enabled: true }]);
    expect($('[data-testid="new-rule"]')).toBeNull();
    click(button('添加规则'));
    expect(field('规则名称', 0, $('[data-testid="new-rule"]')!).value).toBe('');
  });

  test('editing a rule writes every keystroke; delete and the switch act at once', () => {
    view.render(<AiAssistantSection />);
    const first = () => $$('[data-testid="rule-card"]')[0];
    click(button('编辑', first()));
    type(field('规则名称', 0, first()), '中文');
    expect(useAiChatStore.getState().rules[0].name).toBe('中文');
    click(button('完成', first()));
    click(first().querySelector('input[type="checkbox"]'));
    expect(useAiChatStore.getState().rules[0].enabled).toBe(false);
    click(button('删除', first()));
    expect(useAiChatStore.getState().rules.map((r) => r.id)).toEqual(['code-context', 'voxc-language']);
  });

  test.each([
    ['解释，说明 debug', ['解释', '说明', 'debug']],
    [' a,,b ，  c\td ', ['a', 'b', 'c', 'd']],
    ['', []],
  ])('keywords %j split into %j', (typed, keywords) => {
    expect(splitKeywords(typed)).toEqual(keywords);
  });

  test('a new skill needs a name and a template; description and keywords may be empty', () => {
    useAiChatStore.setState({ skills: [] });
    view.render(<AiAssistantSection />);
    click(button('添加技能'));
    const form = $('[data-testid="new-skill"]')!;
    type(field('技能名称', 0, form), ' 测试 ');
    expect(button('确认添加', form)!.disabled).toBe(true);
    type(field('提示词模板', 0, form), ' 为 {code} 写测试 ');
    click(button('确认添加', form));
    expect(useAiChatStore.getState().skills).toMatchObject([
      { name: '测试', description: '', triggerKeywords: [], promptTemplate: '为 {code} 写测试', enabled: true },
    ]);
  });

  test('editing the keywords of a skill keeps the text as typed and stores its split', () => {
    view.render(<AiAssistantSection />);
    const first = () => $$('[data-testid="skill-card"]')[0];
    click(button('编辑', first()));
    const keywords = () => field('触发关键词（逗号分隔）', 0, first());
    expect(keywords().value).toBe('解释, 说明, 什么意思, 怎么理解');
    type(keywords(), '解释，');
    expect(keywords().value).toBe('解释，');
    expect(useAiChatStore.getState().skills[0].triggerKeywords).toEqual(['解释']);
    type(keywords(), '解释，说明 debug');
    expect(useAiChatStore.getState().skills[0].triggerKeywords).toEqual(['解释', '说明', 'debug']);
    click(button('完成', first()));
    expect([...first().querySelectorAll('.MuiChip-label')].map((c) => c.textContent)).toEqual([
      '解释',
      '说明',
      'debug',
    ]);
  });
});

describe('Agent 权限', () => {
  const enable = () => click($('input[aria-label="Agent 代码编写"]'));

  test('off, the section shows only its header and hint; on, the rest at once', () => {
    view.render(<AgentPermissionPage />);
    expect(text()).toContain('Agent 权限配置');
    expect(text()).toContain('启用后，AI 可以直接创建、编辑、删除项目文件');
    expect(text()).not.toContain('运行模式');
    enable();
    expect(useAgentStore.getState().agentEnabled).toBe(true);
    expect(text()).toContain('运行模式');
    expect(text()).toContain('工具权限');
    expect($$('[data-testid^="tool-row-"]')).toHaveLength(7);
  });

  test('the warning line shows exactly while the mode is autonomous', () => {
    view.render(<AgentPermissionPage />);
    enable();
    expect($('[data-testid="autonomous-warning"]')).toBeNull();
    choose($('[data-testid="agent-mode"] [role="combobox"]'), '自主模式（自动执行）');
    expect(useAgentStore.getState().permissionConfig.mode).toBe('autonomous');
    expect($('[data-testid="autonomous-warning"]')!.textContent).toBe(
      '自主模式下，无需确认的操作将自动执行，请谨慎配置权限',
    );
    choose($('[data-testid="agent-mode"] [role="combobox"]'), '监督模式（每步确认）');
    expect($('[data-testid="autonomous-warning"]')).toBeNull();
  });

  test("a tool row's chip flips its confirmation and its switch the tool", () => {
    view.render(<AgentPermissionPage />);
    enable();
    const row = $('[data-testid="tool-row-read_file"]')!;
    expect(row.textContent).toContain('自动');
    click(row.querySelector('.MuiChip-root'));
    expect(row.textContent).toContain('确认');
    click(row.querySelector('input[type="checkbox"]'));
    expect(useAgentStore.getState().permissionConfig.permissions[0]).toMatchObject({
      tool: 'read_file',
      requireConfirm: true,
      enabled: false,
    });
  });

  test('path rules: added trimmed with the description as typed, the mode kept; removed by their button', () => {
    view.render(<AgentPermissionPage />);
    enable();
    expect($('[data-testid="path-rules"]')).toBeNull();
    click($('[data-testid="path-rules-toggle"]'));
    expect($$('[data-testid="path-rule"]')).toHaveLength(5);
    const pattern = $('input[aria-label="路径模式"]') as HTMLInputElement;
    type(pattern, '   ');
    expect(button('添加规则')!.disabled).toBe(true);
    choose($('[data-testid="path-rules"] [role="combobox"]'), '允许');
    type(pattern, '  docs/**  ');
    click(button('添加规则'));
    const rules = useAgentStore.getState().permissionConfig.pathRules;
    expect(rules.at(-1)).toMatchObject({ pattern: 'docs/**', mode: 'allow', description: '允许操作   docs/**  ' });
    expect(pattern.value).toBe('');
    expect(text()).toContain('路径规则 (6)');
    type(pattern, 'tmp/**');
    click(button('添加规则'));
    expect(useAgentStore.getState().permissionConfig.pathRules.at(-1)!.mode).toBe('allow');
    click(button('删除规则 .git/**'));
    expect(useAgentStore.getState().permissionConfig.pathRules.map((r) => r.pattern)).not.toContain('.git/**');
  });

  test('advanced: the size shows rounded KB; all blocked extensions can go; the outside switch', () => {
    useAgentStore.setState({
      agentEnabled: true,
      permissionConfig: { ...defaultPermissionConfig(), maxFileSizeBytes: 100_000 },
    });
    view.render(<AgentPermissionPage />);
    expect($('[data-testid="agent-advanced"]')).toBeNull();
    click($('[data-testid="advanced-toggle"]'));
    expect($$('p').find((p) => p.textContent?.startsWith('最大文件大小'))?.textContent).toBe('最大文件大小: 98 KB');
    expect(text()).toContain('每轮最大工具调用: 10');
    for (let i = 0; i < 8; i++) click($('[data-testid="blocked-extensions"] .MuiChip-deleteIcon'));
    expect(useAgentStore.getState().permissionConfig.blockedExtensions).toEqual([]);
    expect($$('[data-testid="blocked-extensions"] .MuiChip-root')).toHaveLength(0);
    expect(text()).toContain('禁止的文件扩展名');
    click($('[data-testid="agent-advanced"] input[type="checkbox"]'));
    expect(useAgentStore.getState().permissionConfig.allowOutsideProject).toBe(true);
  });

  test.each([
    [100_000, '最大文件大小: 98 KB'],
    [512 * 1024, '最大文件大小: 512 KB'],
    [1536, '最大文件大小: 2 KB'],
  ])('a stored size of %i bytes reads %s', (bytes, label) => {
    expect(sizeLabel(bytes)).toBe(label);
  });

  test('the size slider stores whole steps of 32 KiB', () => {
    expect([32, 64, 97.66, 2048].map(sizeFromSlider)).toEqual([32, 64, 96, 2048].map((k) => k * 1024));
  });
});

import { beforeEach, describe, expect, test, vi } from 'vitest';
import { restoreAiRecord } from './aiChatRecord';
import { defaultRules, defaultSettings, defaultSkills } from './aiDefaults';
import { AI_STORAGE_KEY, createAiChatStore, type AiChatState } from './aiChatStore';
import type { ApiKeyBridge } from './apiKeys';
import { useNotificationStore } from '../base/notificationStore';

// The credential store as a map; `refuse` makes every write fail the way the native side does without a
// Secret Service. Writes take a turn of the event loop, like a native call.
function fakeKeys(initial: Record<string, string> = {}) {
  const stored = new Map(Object.entries(initial));
  const calls: string[] = [];
  let refusal: string | null = null;
  const tick = () => new Promise((r) => setTimeout(r, 0));
  const bridge: ApiKeyBridge = {
    get: async (id) => (calls.push(`get ${id}`), stored.get(id) ?? null),
    set: async (id, key) => {
      calls.push(`set ${id} ${key}`);
      await tick();
      if (refusal) throw refusal;
      stored.set(id, key);
    },
    delete: async (id) => {
      calls.push(`delete ${id}`);
      await tick();
      stored.delete(id);
    },
    clear: async () => {
      calls.push('clear');
      if (refusal) throw refusal;
      stored.clear();
    },
  };
  return { bridge, stored, calls, refuse: (text: string) => (refusal = text) };
}

const record = (state: unknown, version = 0) => JSON.stringify({ state, version });
const storedText = () => localStorage.getItem(AI_STORAGE_KEY);
const storedState = () => JSON.parse(storedText()!).state;
const settle = () => new Promise((r) => setTimeout(r, 20));

async function open(text: string | null, keys = fakeKeys()) {
  const store = createAiChatStore({ storedText: text, keys: keys.bridge });
  await store.keysReady;
  await settle();
  return { store, state: () => store.getState(), keys };
}

beforeEach(() => {
  localStorage.clear();
  useNotificationStore.getState().clearAll();
});

describe('restoring "vexorin-ai"', () => {
  const cases: Array<{ name: string; stored: string | null; check(s: AiChatState): void }> = [
    {
      name: 'first start: the four presets, DeepSeek active with its address and no key, the defaults',
      stored: null,
      check: (s) => {
        expect(s.settings.presets.map((p) => p.id)).toEqual(['deepseek', 'glm', 'openai', 'custom']);
        expect(s.settings.activePresetId).toBe('deepseek');
        expect(s.settings.presets[0]).toMatchObject({ apiUrl: 'https://api.deepseek.com/v1', apiKey: '' });
        expect(s.settings.systemPrompt.split('\n')).toHaveLength(7);
        expect(s.rules.map((r) => r.id)).toEqual(['chinese-reply', 'code-context', 'voxc-language']);
        expect(s.rules[2].content).toContain(
          '"函数"、"变量"、"常量"、"类"、"结构"、"接口"、"如果"、"否则"、"循环"、"返回"等。',
        );
        expect(s.skills.map((k) => k.id)).toEqual(['code-explain', 'code-fix', 'code-optimize', 'code-generate']);
        expect(s.skills[3].promptTemplate).toBe(
          '请根据以下需求生成代码：\n\n{description}\n\n请参考项目代码库中的代码风格和结构。',
        );
        expect(s.messages).toEqual([]);
      },
    },
    {
      name: 'empty rule and skill lists count as absent',
      stored: record({ rules: [], skills: [] }),
      check: (s) => {
        expect(s.rules).toHaveLength(3);
        expect(s.skills).toHaveLength(4);
      },
    },
    {
      name: 'a stored list with only "custom" keeps only that preset; other settings merge member by member',
      stored: record({
        settings: {
          activePresetId: 'custom',
          temperature: 1.2,
          presets: [{ id: 'custom', name: '自定义', apiUrl: 'http://localhost:8000/v1', model: 'm' }],
        },
      }),
      check: (s) => {
        expect(s.settings.presets).toEqual([
          { id: 'custom', name: '自定义', apiUrl: 'http://localhost:8000/v1', model: 'm', apiKey: '' },
        ]);
        expect(s.settings).toMatchObject({ activePresetId: 'custom', temperature: 1.2, maxTokens: 2048 });
        expect(s.settings.maxSearchResults).toBe(5);
      },
    },
    {
      name: 'a custom rule alone replaces the defaults and gets enabled; a skill lacking members gets them',
      stored: record({
        rules: [{ id: 'rule-1', name: 'mine', content: 'c' }],
        skills: [{ id: 'skill-1', name: 's', description: 'd' }],
      }),
      check: (s) => {
        expect(s.rules).toEqual([{ id: 'rule-1', name: 'mine', content: 'c', enabled: true }]);
        expect(s.skills).toEqual([
          { id: 'skill-1', name: 's', description: 'd', triggerKeywords: [], promptTemplate: '', enabled: true },
        ]);
      },
    },
    {
      name: 'a record of version 1 is not used',
      stored: record({ settings: { activePresetId: 'glm' }, rules: [{ id: 'x', name: 'x', content: 'x' }] }, 1),
      check: (s) => {
        expect(s.settings.activePresetId).toBe('deepseek');
        expect(s.rules).toHaveLength(3);
      },
    },
    {
      name: 'text that is not JSON leaves the starting values',
      stored: '{"state":',
      check: (s) => expect(s.settings.presets).toHaveLength(4),
    },
  ];
  test.each(cases)('$name', async ({ stored, check }) => {
    const { state } = await open(stored);
    check(state());
  });

  const settingsDefaults = defaultSettings();
  test.each<[string, Record<string, unknown>, (r: ReturnType<typeof restoreAiRecord>) => unknown, unknown, string[]]>([
    [
      'a temperature that is no number',
      { settings: { temperature: 'hot', maxTokens: 100 } },
      (r) => r.settings,
      { ...settingsDefaults, maxTokens: 100 },
      ['settings.temperature'],
    ],
    [
      'settings as null',
      { settings: null, rules: defaultRules().slice(1) },
      (r) => r.rules,
      defaultRules().slice(1),
      ['settings'],
    ],
    ['settings as a list', { settings: [1] }, (r) => r.settings, settingsDefaults, ['settings']],
    [
      'presets that are no presets keep the defaults; a bad member of a good one takes its default',
      { settings: { presets: [1, { id: 'custom', apiUrl: 5, model: 'm' }] } },
      (r) => r.settings.presets,
      [{ id: 'custom', name: '自定义', apiUrl: '', apiKey: '', model: 'm' }],
      ['settings.presets.0', 'settings.presets.1.apiUrl'],
    ],
    ['skills of no skills', { skills: [{ triggerKeywords: 'x' }] }, (r) => r.skills, defaultSkills(), ['skills.0']],
    [
      'a skill whose keywords are no list',
      { skills: [{ id: 's', name: 'n', triggerKeywords: 'x' }] },
      (r) => r.skills,
      [{ id: 's', name: 'n', description: '', triggerKeywords: [], promptTemplate: '', enabled: true }],
      ['skills.0.triggerKeywords'],
    ],
    ['rules as an object', { rules: {} }, (r) => r.rules, defaultRules(), ['rules']],
    [
      'messages that are no messages',
      { messages: ['x', { role: 'user', content: 'hi', id: 'm1', timestamp: 5 }] },
      (r) => r.messages,
      [{ role: 'user', content: 'hi', id: 'm1', timestamp: 5 }],
      ['messages.0'],
    ],
  ])('a damaged member: %s', (_name, state, pick, expected, named) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    try {
      expect(pick(restoreAiRecord(record(state)))).toEqual(expected);
      const members = warn.mock.calls.map((c) => /vexorin-ai\.(\S+) /.exec(String(c[0]))?.[1]);
      expect(members.sort()).toEqual([...named].sort());
    } finally {
      warn.mockRestore();
    }
  });

  test('deleting every rule and skill, then restarting, brings the defaults back', async () => {
    const first = await open(null);
    for (const r of first.state().rules) first.state().deleteRule(r.id);
    for (const k of first.state().skills) first.state().deleteSkill(k.id);
    expect(storedState()).toMatchObject({ rules: [], skills: [] });
    const second = await open(storedText());
    expect(second.state().rules).toHaveLength(3);
    expect(second.state().skills).toHaveLength(4);
  });

  test('80 stored messages all stay in memory; the next write keeps the last 50', async () => {
    const messages = Array.from({ length: 80 }, (_, i) => ({
      role: 'user',
      content: `m${i}`,
      id: `${i}`,
      timestamp: i,
    }));
    const { state } = await open(record({ messages }));
    expect(state().messages).toHaveLength(80);
    state().setError('x'); // any change rewrites the record
    const written = storedState().messages;
    expect(written).toHaveLength(50);
    expect(written[0].id).toBe('30');
    expect(written[49].id).toBe('79');
    expect(Object.keys(JSON.parse(storedText()!))).toEqual(['state', 'version']);
    expect(Object.keys(storedState())).toEqual(['settings', 'messages', 'rules', 'skills']);
  });
});

describe('actions', () => {
  test('lists are replaced, never changed in place; unknown ids change nothing', async () => {
    const { store, state } = await open(null);
    const before = state();
    let notified = 0;
    store.subscribe(() => notified++);
    state().updatePreset('nope', { model: 'x' });
    expect(notified).toBe(0);
    state().toggleRule('chinese-reply');
    expect(state().rules[0].enabled).toBe(false);
    expect(before.rules[0].enabled).toBe(true);
    state().addSkill({ name: 'n', description: '', triggerKeywords: ['a'], promptTemplate: 't', enabled: true });
    expect(state().skills.at(-1)!.id).toMatch(/^skill-\d+$/);
    state().addRule({ name: 'r', content: 'c', enabled: true });
    expect(state().rules.at(-1)!.id).toMatch(/^rule-\d+$/);
  });

  test('attachments keep their order without duplicates; folders end with "/"', async () => {
    const { state } = await open(null);
    for (const p of ['src/a.vx', 'lib/', 'src/a.vx', 'b.vx']) state().addAttachedFile(p);
    state().removeAttachedFile('b.vx');
    expect(state().attachedFiles).toEqual(['src/a.vx', 'lib/']);
    expect(storedText()).not.toContain('lib/'); // not persisted
  });
});

describe('API keys', () => {
  test('a key goes to the credential store in typing order and never into the stored record', async () => {
    const keys = fakeKeys();
    const { state } = await open(null, keys);
    for (const typed of ['s', 'sk', 'sk-abc']) state().updatePreset('deepseek', { apiKey: typed });
    state().setSettings({
      presets: state().settings.presets.map((p) => (p.id === 'glm' ? { ...p, apiKey: 'g-1' } : p)),
    });
    await settle();
    expect(keys.stored.get('deepseek')).toBe('sk-abc');
    expect(keys.stored.get('glm')).toBe('g-1');
    expect(keys.calls.filter((c) => c.startsWith('set deepseek'))).toEqual([
      'set deepseek s',
      'set deepseek sk',
      'set deepseek sk-abc',
    ]);
    expect(storedText()).not.toContain('sk-abc');
    expect(storedText()).not.toContain('g-1');
    expect(state().settings.presets[0].apiKey).toBe('sk-abc');

    // After a restart the keys come back from the credential store.
    const again = await open(storedText(), keys);
    expect(again.state().settings.presets.find((p) => p.id === 'deepseek')!.apiKey).toBe('sk-abc');
    expect(keys.calls.filter((c) => c === 'set deepseek sk-abc')).toHaveLength(1); // loading saves nothing

    // Emptying the field deletes the stored key.
    again.state().updatePreset('deepseek', { apiKey: '' });
    await settle();
    expect(keys.stored.has('deepseek')).toBe(false);
  });

  test('a key kept in the record by an earlier version moves into the credential store', async () => {
    const keys = fakeKeys();
    const legacy = record({
      settings: { presets: [{ id: 'glm', name: 'ChatGLM (智谱)', apiUrl: 'u', apiKey: 'sk-old', model: 'm' }] },
    });
    const { state } = await open(legacy, keys);
    expect(keys.stored.get('glm')).toBe('sk-old');
    expect(state().settings.presets[0].apiKey).toBe('sk-old');
    expect(storedText()).not.toBeNull();
    expect(storedText()).not.toContain('sk-old');
    expect(storedState().settings.presets[0]).toEqual({
      id: 'glm',
      name: 'ChatGLM (智谱)',
      apiUrl: 'u',
      apiKey: '',
      model: 'm',
    });
  });

  test('without a Secret Service the key is refused with its text, shown once, and written nowhere', async () => {
    const keys = fakeKeys();
    const refusal = '保存 API Key 失败: 系统密钥服务（Secret Service）不可用，密钥不会以明文保存';
    keys.refuse(refusal);
    const { state } = await open(null, keys);
    state().updatePreset('openai', { apiKey: 'sk-a' });
    state().updatePreset('openai', { apiKey: 'sk-ab' });
    await settle();
    expect(state().error).toBe(refusal);
    expect(useNotificationStore.getState().notifications.map((n) => n.message)).toEqual([refusal]);
    expect(keys.stored.size).toBe(0);
    expect(storedText()).not.toContain('sk-a');
  });

  test('a legacy key the credential store refuses stays in the record until the next change', async () => {
    const keys = fakeKeys();
    keys.refuse('保存 API Key 失败: x');
    const legacy = record({
      settings: { presets: [{ id: 'glm', name: 'g', apiUrl: 'u', apiKey: 'sk-old', model: 'm' }] },
    });
    localStorage.setItem(AI_STORAGE_KEY, legacy);
    const { state } = await open(legacy, keys);
    expect(storedText()).toBe(legacy);
    expect(state().error).toBe('保存 API Key 失败: x');
    state().setSettings({ temperature: 0.2 });
    expect(storedText()).not.toContain('sk-old');
  });

  test('clearing the stored data removes the record and every key', async () => {
    const keys = fakeKeys({ deepseek: 'k1', 'old-preset': 'k2' });
    const { state } = await open(null, keys);
    expect(state().settings.presets[0].apiKey).toBe('k1');
    state().setSettings({ temperature: 1 });
    expect(storedText()).not.toBeNull();
    await state().clearStoredData();
    expect(storedText()).toBeNull();
    expect(keys.stored.size).toBe(0);
    // The next change writes the record again, still without bringing a key back.
    state().setSettings({ temperature: 0.5 });
    await settle();
    expect(storedState().settings.temperature).toBe(0.5);
    expect(keys.stored.size).toBe(0);
  });

  test('keys the credential store will not remove fail the clearing, and the record stays removed', async () => {
    const keys = fakeKeys({ deepseek: 'k1' });
    const { state } = await open(null, keys);
    state().setSettings({ temperature: 1 });
    keys.refuse('删除 API Key 失败: no secret service');
    await expect(state().clearStoredData()).rejects.toThrow('删除 API Key 失败: no secret service');
    await settle();
    expect(state().error).toBe('删除 API Key 失败: no secret service');
    expect(keys.stored.get('deepseek')).toBe('k1');
    expect(storedText()).toBeNull();
  });
});

// The assistant's data model and what a first start begins with: the service presets, the system prompt, the
// default rules and skills.

export interface AiPreset {
  id: string;
  name: string;
  // Base address of an OpenAI-compatible service, without "/chat/completions".
  apiUrl: string;
  // Held in memory only; at rest it lives in the system's credential store (see apiKeys.ts).
  apiKey: string;
  model: string;
}

export interface AiSettings {
  activePresetId: string;
  presets: AiPreset[];
  systemPrompt: string;
  temperature: number;
  maxTokens: number;
  streamEnabled: boolean;
  includeActiveFile: boolean;
  useCodeIndex: boolean;
  maxSearchResults: number;
}

export interface AiRule {
  id: string;
  name: string;
  content: string;
  enabled: boolean;
}

export interface AiSkill {
  id: string;
  name: string;
  description: string;
  // A message containing one of these, ignoring case, triggers the skill.
  triggerKeywords: string[];
  // With the placeholders "{code}" and "{description}".
  promptTemplate: string;
  enabled: boolean;
}

export interface StoredChatMessage {
  role: string;
  content: string;
  id: string;
  timestamp: number;
}

// The code index's records as get_index_status and build_code_index answer them.
export interface IndexMeta {
  project_path: string;
  created_at: string;
  file_count: number;
  snippet_count: number;
  total_lines: number;
}

export interface IndexStatus {
  exists: boolean;
  meta: IndexMeta | null;
}

export const NO_INDEX: Readonly<IndexStatus> = Object.freeze({ exists: false, meta: null });

const DEFAULT_PRESETS: readonly AiPreset[] = [
  { id: 'deepseek', name: 'DeepSeek', apiUrl: 'https://api.deepseek.com/v1', apiKey: '', model: 'deepseek-chat' },
  {
    id: 'glm',
    name: 'ChatGLM (智谱)',
    apiUrl: 'https://open.bigmodel.cn/api/paas/v4',
    apiKey: '',
    model: 'glm-4-flash',
  },
  { id: 'openai', name: 'OpenAI', apiUrl: 'https://api.openai.com/v1', apiKey: '', model: 'gpt-4o-mini' },
  { id: 'custom', name: '自定义', apiUrl: '', apiKey: '', model: '' },
];

export const DEFAULT_SYSTEM_PROMPT = [
  '你是 VexOrin IDE 的内置编程助手。你的职责是帮助用户编写和调试代码。',
  '',
  '重要：',
  '1. 请始终使用中文回答。',
  '2. 如果系统提供了本地代码索引检索结果，你必须优先参考这些真实代码来回答问题，而不是凭空编造。',
  '3. 如果代码使用了中文编程语言 VexOrin（.voxc 文件），请根据提供的代码上下文推断其语法规则和含义。',
  '4. 回答要具体、准确，引用实际的文件路径和代码片段。',
].join('\n');

const LANGUAGE_KEYWORDS = ['函数', '变量', '常量', '类', '结构', '接口', '如果', '否则', '循环', '返回'];

const DEFAULT_RULES: readonly AiRule[] = [
  { id: 'chinese-reply', name: '中文回复', content: '请始终使用中文回答问题，代码注释也使用中文。', enabled: true },
  {
    id: 'code-context',
    name: '代码上下文感知',
    content: '回答编码问题时，请参考提供的本地代码索引中的代码片段，确保回答与项目实际代码风格和结构一致。',
    enabled: true,
  },
  {
    id: 'voxc-language',
    name: 'VexOrin 语言专家',
    content:
      '你了解 VexOrin 中文编程语言的语法。VexOrin 使用中文关键字如' +
      LANGUAGE_KEYWORDS.map((k) => `"${k}"`).join('、') +
      '等。请根据本地代码库中的 .voxc 文件来理解和回答相关问题。',
    enabled: true,
  },
];

// A request, the placeholder, a closing sentence, as three paragraphs.
const template = (request: string, placeholder: string, closing: string) =>
  [request, placeholder, closing].join('\n\n');

const DEFAULT_SKILLS: readonly AiSkill[] = [
  {
    id: 'code-explain',
    name: '代码解释',
    description: '解释选中的代码片段，说明其功能和逻辑',
    triggerKeywords: ['解释', '说明', '什么意思', '怎么理解'],
    promptTemplate: template('请解释以下代码的功能和逻辑：', '{code}', '请用通俗易懂的中文说明。'),
    enabled: true,
  },
  {
    id: 'code-fix',
    name: '代码修复',
    description: '分析代码中的错误并提供修复建议',
    triggerKeywords: ['修复', '错误', '报错', 'bug', '问题'],
    promptTemplate: template(
      '以下代码存在问题，请分析错误原因并提供修复方案：',
      '{code}',
      '请参考项目代码库中的相关代码给出修复建议。',
    ),
    enabled: true,
  },
  {
    id: 'code-optimize',
    name: '代码优化',
    description: '优化代码性能和可读性',
    triggerKeywords: ['优化', '改进', '重构', '性能'],
    promptTemplate: template('请优化以下代码，提升性能和可读性：', '{code}', '请参考项目中的代码风格给出优化建议。'),
    enabled: true,
  },
  {
    id: 'code-generate',
    name: '代码生成',
    description: '根据描述生成代码',
    triggerKeywords: ['生成', '写一个', '创建', '实现'],
    promptTemplate: template('请根据以下需求生成代码：', '{description}', '请参考项目代码库中的代码风格和结构。'),
    enabled: true,
  },
];

// Fresh copies every time, so no store ever shares (or changes) the defaults.
export const defaultPresets = (): AiPreset[] => DEFAULT_PRESETS.map((p) => ({ ...p }));
export const defaultRules = (): AiRule[] => DEFAULT_RULES.map((r) => ({ ...r }));
export const defaultSkills = (): AiSkill[] =>
  DEFAULT_SKILLS.map((s) => ({ ...s, triggerKeywords: [...s.triggerKeywords] }));

export function defaultSettings(): AiSettings {
  return {
    activePresetId: 'deepseek',
    presets: defaultPresets(),
    systemPrompt: DEFAULT_SYSTEM_PROMPT,
    temperature: 0.7,
    maxTokens: 2048,
    streamEnabled: true,
    includeActiveFile: true,
    useCodeIndex: true,
    maxSearchResults: 5,
  };
}

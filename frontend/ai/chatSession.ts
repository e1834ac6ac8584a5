// One conversation with the assistant, as a chat panel drives it: the input text, `send` (the whole send
// sequence: prompt, agent, request), `stop`, `clear`, and a store with the conversation, its status, its
// error and the context summary of each reply. Tool calls that wait for the user are answered through
// `answerApproval` of the agent store.
//
// The conversation lives in memory only, for as long as the session.
import {
  AbstractChat,
  ToolLoopAgent,
  stepCountIs,
  type ChatState,
  type ChatStatus,
  type ToolSet,
  type UIMessage,
} from 'ai';
import { create } from 'zustand';
import { openProject } from '../base/openProject';
import { createAgentTools } from './agentTools';
import { useAgentStore } from './agentStore';
import { useAiChatStore, type AiPreset } from './aiChatStore';
import { createChatModel } from './chatModel';
import { MutableTransport, type AgentCell, type ChatAgent } from './chatTransport';
import {
  REMINDER,
  buildSystemPrompt,
  fetchIndexContext,
  readAttachedFiles,
  type ChatContextSummary,
} from './promptAssembly';

export interface ChatSessionState {
  messages: UIMessage[];
  status: ChatStatus;
  error: Error | undefined;
  input: string;
  // Assistant message id → what went into the prompt of the send it answers.
  summaries: ReadonlyMap<string, ChatContextSummary>;
  // A send is assembling its prompt; it counts as busy like a running reply.
  preparing: boolean;
  setInput(text: string): void;
}

export const isConfigured = (preset: AiPreset | undefined): preset is AiPreset =>
  !!preset && preset.apiUrl !== '' && preset.apiKey !== '';

export const activePreset = (): AiPreset | undefined => {
  const { settings } = useAiChatStore.getState();
  return settings.presets.find((p) => p.id === settings.activePresetId);
};

// The error line of a failed reply.
export const chatErrorText = (error: Error | undefined): string => error?.message || '请求失败';

export const isBusy = (s: Pick<ChatSessionState, 'status' | 'preparing'>) =>
  s.preparing || s.status === 'submitted' || s.status === 'streaming';

// The engine's state kept in a store, so views follow every change; each changed message is a new object.
class StoreChatState implements ChatState<UIMessage> {
  constructor(
    private readonly store: ReturnType<typeof createSessionStore>,
    private readonly onPush: (message: UIMessage) => void,
  ) {}
  get status() {
    return this.store.getState().status;
  }
  set status(status: ChatStatus) {
    this.store.setState({ status });
  }
  get error() {
    return this.store.getState().error;
  }
  set error(error: Error | undefined) {
    this.store.setState({ error });
  }
  get messages() {
    return this.store.getState().messages;
  }
  set messages(messages: UIMessage[]) {
    this.store.setState({ messages: [...messages] });
  }
  pushMessage = (message: UIMessage) => {
    this.store.setState((s) => ({ messages: [...s.messages, message] }));
    this.onPush(message);
  };
  popMessage = () => this.store.setState((s) => ({ messages: s.messages.slice(0, -1) }));
  replaceMessage = (index: number, message: UIMessage) =>
    this.store.setState((s) => {
      const messages = [...s.messages];
      messages[index] = this.snapshot(message);
      return { messages };
    });
  snapshot = <T>(thing: T): T => structuredClone(thing);
}

class SessionChat extends AbstractChat<UIMessage> {}

const createSessionStore = () =>
  create<ChatSessionState>()((set) => ({
    messages: [],
    status: 'ready',
    error: undefined,
    input: '',
    summaries: new Map(),
    preparing: false,
    setInput: (input) => set({ input }),
  }));

// Builds the agent of one send from the current settings and stores it in the cell; nothing without a
// configured preset.
export function createAgent(prompt: string, agentRef: AgentCell): ChatAgent | null {
  const preset = activePreset();
  if (!isConfigured(preset)) return null;
  const { settings } = useAiChatStore.getState();
  const { agentEnabled, permissionConfig } = useAgentStore.getState();
  const projectPath = openProject().projectPath();
  const tools: ToolSet = agentEnabled && projectPath !== null ? createAgentTools(projectPath, permissionConfig) : {};
  const agent: ChatAgent = new ToolLoopAgent({
    model: createChatModel(preset.apiUrl, preset.apiKey, preset.model),
    instructions: prompt,
    tools,
    stopWhen: stepCountIs(permissionConfig.maxToolCallsPerTurn),
    temperature: settings.temperature,
    maxOutputTokens: settings.maxTokens,
  });
  agentRef.current = agent;
  return agent;
}

export function createChatSession() {
  const store = createSessionStore();
  const agentRef: AgentCell = { current: null };
  const transport = new MutableTransport(agentRef);
  // The summary of the send under way, until its reply appears.
  let pendingSummary: ChatContextSummary | null = null;
  // Set by a stop that comes while a send still assembles its prompt: that send then goes nowhere.
  let stoppedWhilePreparing = false;
  const onPush = (message: UIMessage) => {
    if (message.role !== 'assistant' || !pendingSummary) return;
    const summaries = new Map(store.getState().summaries).set(message.id, pendingSummary);
    pendingSummary = null;
    store.setState({ summaries });
  };
  const chat = new SessionChat({
    transport,
    state: new StoreChatState(store, onPush),
    onFinish: () => console.log('[AI SDK] 对话完成'),
    onError: (error) => console.error('[AI SDK] 错误:', error),
  });

  async function send(): Promise<void> {
    const text = store.getState().input.trim();
    if (!text || !isConfigured(activePreset()) || isBusy(store.getState())) return;
    store.setState({ input: '', preparing: true });
    stoppedWhilePreparing = false;
    // From here on a project switch ends this turn as the stop button would.
    const endTurn = useAgentStore.getState().beginTurn(() => void stop());
    try {
      await runTurn(text);
    } finally {
      endTurn();
    }
  }

  async function runTurn(text: string): Promise<void> {
    try {
      const base = buildSystemPrompt(text);
      const [index, attached] = await Promise.all([fetchIndexContext(text), readAttachedFiles()]);
      let prompt = base.prompt + index.section + attached.section;
      if (index.section || attached.section) prompt += `\n${REMINDER}`;
      const summary: ChatContextSummary = {
        ...base.summary,
        indexHits: index.hits,
        files: [...base.summary.files, ...attached.files],
        promptLength: prompt.length,
        problems: [...index.problems, ...attached.problems],
      };
      pendingSummary = summary;
      console.log(
        `[AI SDK] 系统提示词: ${prompt.length} 字符, 规则=${summary.rules.length}, 技能=${summary.skills.length}, ` +
          `索引=${summary.indexHits.length}, 文件=${summary.files.length}`,
      );
      const agent = createAgent(prompt, agentRef);
      const names = Object.keys(agent?.tools ?? {});
      console.log(`[AI SDK] Agent 工具数量: ${names.length}, 工具列表: [${names.join(', ')}]`);
      console.log(
        `[AI SDK] agentEnabled=${useAgentStore.getState().agentEnabled}, projectPath=${openProject().projectPath()}`,
      );
      if (!agent) console.warn('[AI SDK] agentRef.current 为 null，agent 未创建成功');
    } finally {
      store.setState({ preparing: false });
    }
    if (stoppedWhilePreparing) {
      pendingSummary = null;
      return;
    }
    const agentStore = useAgentStore.getState();
    agentStore.clearToolCalls();
    agentStore.setAgentRunning(true);
    try {
      await chat.sendMessage({ text });
    } catch (e) {
      console.error('[AI SDK] 发送失败:', e);
    } finally {
      pendingSummary = null;
      useAgentStore.getState().setAgentRunning(false);
    }
  }

  async function stop(): Promise<void> {
    if (store.getState().preparing) stoppedWhilePreparing = true;
    // A call still waiting for the user counts as refused; answered first, so the turn can wind down.
    useAgentStore.getState().setPendingApproval(null);
    await chat.stop();
  }

  function clear(): void {
    chat.messages = [];
    store.setState({ summaries: new Map() });
  }

  return { useSession: store, chat, agentRef, send, stop, clear };
}

export type ChatSession = ReturnType<typeof createChatSession>;

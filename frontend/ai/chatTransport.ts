// The road from the chat engine to the model: the transport runs whatever agent the last send built, so a
// changed preset, prompt or tool set takes effect with the next message while the conversation stays.
import {
  convertToModelMessages,
  isToolOrDynamicToolUIPart,
  validateUIMessages,
  type ChatTransport,
  type Tool,
  type ToolLoopAgent,
  type ToolSet,
  type UIMessage,
  type UIMessageChunk,
} from 'ai';

export type ChatAgent = ToolLoopAgent<never, ToolSet>;

// Written by each send, read by the transport; empty until the first send.
export interface AgentCell {
  current: ChatAgent | null;
}

export const NO_AGENT_TEXT = 'Agent 未初始化';

// The text a failure reaches the conversation with: its own message (the service's, for a refused request).
export const errorMessage = (error: unknown): string =>
  error instanceof Error ? error.message : typeof error === 'string' ? error : JSON.stringify(error);

// Tool calls a stopped turn left without a result are dropped: the service refuses a call without its result,
// and a call of a tool that is no longer offered would make the whole conversation invalid.
function withoutUnfinishedCalls(messages: UIMessage[]): UIMessage[] {
  const finished = (part: UIMessage['parts'][number]) =>
    !isToolOrDynamicToolUIPart(part) || part.state.startsWith('output-');
  return messages
    .map((m) => (m.parts.every(finished) ? m : { ...m, parts: m.parts.filter(finished) }))
    .filter((m) => m.parts.length > 0);
}

export class MutableTransport implements ChatTransport<UIMessage> {
  constructor(private readonly agentRef: AgentCell) {}

  async sendMessages({
    messages,
    abortSignal,
  }: Parameters<ChatTransport<UIMessage>['sendMessages']>[0]): Promise<ReadableStream<UIMessageChunk>> {
    const agent = this.agentRef.current;
    if (!agent) throw new Error(NO_AGENT_TEXT);
    const tools = agent.tools;
    console.log(
      `[MutableTransport] sendMessages 被调用, 消息数=${messages.length}, agent工具=[${Object.keys(tools).join(', ')}]`,
    );
    const validated = await validateUIMessages({
      messages: withoutUnfinishedCalls(messages),
      tools: tools as Record<string, Tool<unknown, unknown>>,
    });
    const modelMessages = await convertToModelMessages(validated, { tools });
    const run = await agent.stream({ prompt: modelMessages, abortSignal });
    return run.toUIMessageStream({ onError: errorMessage });
  }

  async reconnectToStream(): Promise<ReadableStream<UIMessageChunk> | null> {
    return null;
  }
}

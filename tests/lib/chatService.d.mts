// Types of chatService.mjs for the page's TypeScript tests.
export const ALLOWED_HEADERS: string;

export interface ChatReply {
  text?: string[];
  toolCalls?: Array<{ name: string; arguments: unknown; id?: string }>;
  endless?: boolean;
  status?: number;
  error?: { message: string; type?: string };
}

export interface RecordedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  rawBody: string;
  body: any;
  closedEarly: boolean;
  finished: boolean;
}

export interface ChatService {
  url: string;
  requests: RecordedRequest[];
  fallback: (request: RecordedRequest) => ChatReply;
  script(...replies: ChatReply[]): ChatService;
  chatRequests(): RecordedRequest[];
  waitForChatRequests(count: number, timeoutMs?: number): Promise<RecordedRequest[]>;
  close(): Promise<void>;
}

export function startChatService(options?: { lifetimeMs?: number; chunkDelayMs?: number }): Promise<ChatService>;

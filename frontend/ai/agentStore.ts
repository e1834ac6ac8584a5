// The agent's permission store: the agent-mode switch and the permission configuration (persisted under
// "vexorin-agent"), the current turn's tool calls, and the queue of calls waiting for the user's approval.
import { create } from 'zustand';
import { boolean, entry, list, number, oneOf, readStoredMembers, record, text, texts } from '../base/storedMembers';
import { parseStoredState, readStoredRecord, storedRecordText, writeStoredText } from '../base/storedRecord';
import {
  AGENT_TOOLS,
  defaultPermissionConfig,
  type AgentPermissionConfig,
  type PathRule,
  type ToolPermission,
} from './agentDefaults';

export * from './agentDefaults';
export * from './agentPaths';

export const AGENT_STORAGE_KEY = 'vexorin-agent';

export interface ToolCallInput {
  toolName: string;
  args: Record<string, unknown>;
  [field: string]: unknown;
}

export interface ToolCallRecord extends ToolCallInput {
  id: string;
  status: string;
  timestamp: number;
}

// What an approval card shows beside the arguments, so the user sees exactly what will happen (a command line
// and the folder it runs in).
export interface ApprovalDetail {
  label: string;
  text: string;
}

export interface AgentState {
  agentEnabled: boolean;
  permissionConfig: AgentPermissionConfig;
  toolCalls: ToolCallRecord[];
  pendingApproval: ToolCallRecord | null;
  agentRunning: boolean;
  turnCallCount: number;

  setAgentEnabled(value: boolean): void;
  setPermissionConfig(changes: Partial<AgentPermissionConfig>): void;
  updatePermission(tool: string, changes: Partial<ToolPermission>): void;
  addPathRule(rule: Omit<PathRule, 'id'>): void;
  removePathRule(id: string): void;
  updatePathRule(id: string, changes: Partial<PathRule>): void;
  addToolCall(fields: ToolCallInput): string;
  updateToolCall(id: string, changes: Partial<ToolCallRecord>): void;
  clearToolCalls(): void;
  // null refuses every call that waits, the shown one and those queued behind it.
  setPendingApproval(record: ToolCallRecord | null): void;
  setAgentRunning(value: boolean): void;
  incrementTurnCallCount(): void;
  resetTurnCallCount(): void;

  // A turn under way registers how it is stopped; the answer takes it off again when the turn is over.
  beginTurn(stop: () => void): () => void;
  // Ends every running turn, as a project switch needs: its calls waiting for approval are refused, its request
  // and its running tools are aborted, and none of its tools acts afterwards.
  endTurn(): void;

  // Waits for the user's decision on a call: true to run it. Calls wait in the order they asked.
  requestApproval(record: ToolCallRecord): Promise<boolean>;
  // The user's answer to the call shown in `pendingApproval`; the next waiting one is shown after it.
  answerApproval(approved: boolean): void;
}

interface AgentPersisted {
  agentEnabled: boolean;
  permissionConfig: AgentPermissionConfig;
}

// A tool's row over the default row of that tool (an unknown tool's row starts off and asking).
const permission = entry<ToolPermission>(
  (v) =>
    defaultPermissionConfig().permissions.find((p) => p.tool === v.tool) ?? {
      tool: '',
      label: String(v.tool),
      description: '',
      enabled: false,
      requireConfirm: true,
    },
  { tool: text, label: text, description: text, enabled: boolean, requireConfirm: boolean },
  ['tool'],
);

const pathRule = entry<PathRule>(
  { id: '', pattern: '', mode: 'deny', description: '' },
  { id: text, pattern: text, mode: oneOf('deny', 'allow'), description: text },
  ['id', 'pattern'],
);

const AGENT_RECORD = record<AgentPersisted>({
  agentEnabled: boolean,
  permissionConfig: record<AgentPermissionConfig>({
    mode: oneOf('supervised', 'autonomous'),
    permissions: list(permission, { emptyKeepsDefault: true }),
    // The user may have removed every rule.
    pathRules: list(pathRule),
    maxToolCallsPerTurn: number,
    maxFileSizeBytes: number,
    blockedExtensions: texts,
    allowOutsideProject: boolean,
  }),
});

// The stored switch and configuration, member by member over the defaults: a member of the wrong type or shape
// keeps its default (named in the console), a list entry that does not read is left out.
export function restoreAgentRecord(stored: string | null): AgentPersisted {
  const defaults: AgentPersisted = { agentEnabled: false, permissionConfig: defaultPermissionConfig() };
  const state = parseStoredState(stored);
  return state ? readStoredMembers(AGENT_STORAGE_KEY, state, AGENT_RECORD, defaults) : defaults;
}

export const serializeAgentRecord = (s: AgentPersisted): string =>
  storedRecordText({ agentEnabled: s.agentEnabled, permissionConfig: s.permissionConfig });

// Whether a call of `tool` waits for the user: always in supervised mode, by the tool's row in autonomous mode.
export function needsConfirmation(tool: string, config: AgentPermissionConfig): boolean {
  if (config.mode !== 'autonomous') return true;
  return config.permissions.find((p) => p.tool === tool)?.requireConfirm ?? true;
}

// The tools offered to the model for a turn that starts with `config`, in their fixed order.
export function offeredTools(config: AgentPermissionConfig): string[] {
  return AGENT_TOOLS.filter((tool) => config.permissions.some((p) => p.tool === tool && p.enabled));
}

const toolCallId = () => `tc-${Date.now()}-${Math.random().toString(36).slice(2, 6)}`;

export function createAgentStore(storedText: string | null = readStoredRecord(AGENT_STORAGE_KEY)) {
  const restored = restoreAgentRecord(storedText);
  // The calls waiting for a decision, oldest first; the first is the one shown.
  const waiting: Array<{ record: ToolCallRecord; decide: (approved: boolean) => void }> = [];
  // How each running turn is stopped.
  const turns = new Set<() => void>();
  const store = create<AgentState>()((set, get) => {
    const showNext = () => set({ pendingApproval: waiting[0]?.record ?? null });
    return {
      ...restored,
      toolCalls: [],
      pendingApproval: null,
      agentRunning: false,
      turnCallCount: 0,

      setAgentEnabled: (agentEnabled) => set({ agentEnabled }),
      setPermissionConfig: (changes) => set((s) => ({ permissionConfig: { ...s.permissionConfig, ...changes } })),
      updatePermission: (tool, changes) =>
        set((s) => {
          if (!s.permissionConfig.permissions.some((p) => p.tool === tool)) return s;
          const permissions = s.permissionConfig.permissions.map((p) => (p.tool === tool ? { ...p, ...changes } : p));
          return { permissionConfig: { ...s.permissionConfig, permissions } };
        }),
      addPathRule: (rule) =>
        set((s) => ({
          permissionConfig: {
            ...s.permissionConfig,
            pathRules: [...s.permissionConfig.pathRules, { ...rule, id: `rule-${Date.now()}` }],
          },
        })),
      removePathRule: (id) =>
        set((s) => ({
          permissionConfig: {
            ...s.permissionConfig,
            pathRules: s.permissionConfig.pathRules.filter((r) => r.id !== id),
          },
        })),
      updatePathRule: (id, changes) =>
        set((s) => ({
          permissionConfig: {
            ...s.permissionConfig,
            pathRules: s.permissionConfig.pathRules.map((r) => (r.id === id ? { ...r, ...changes } : r)),
          },
        })),
      addToolCall: (fields) => {
        const record: ToolCallRecord = { ...fields, id: toolCallId(), status: 'pending', timestamp: Date.now() };
        set((s) => ({ toolCalls: [...s.toolCalls, record] }));
        return record.id;
      },
      updateToolCall: (id, changes) =>
        set((s) => {
          const current = s.toolCalls.find((c) => c.id === id);
          if (!current) return s;
          const entries = Object.entries(changes) as Array<[keyof ToolCallRecord, unknown]>;
          if (entries.every(([key, value]) => current[key] === value)) return s;
          return { toolCalls: s.toolCalls.map((c) => (c === current ? { ...c, ...changes } : c)) };
        }),
      clearToolCalls: () => set({ toolCalls: [], turnCallCount: 0 }),
      setPendingApproval: (record) => {
        if (record) {
          set({ pendingApproval: record });
          return;
        }
        for (const w of waiting.splice(0)) w.decide(false);
        set({ pendingApproval: null });
      },
      setAgentRunning: (agentRunning) => set({ agentRunning }),
      incrementTurnCallCount: () => set((s) => ({ turnCallCount: s.turnCallCount + 1 })),
      resetTurnCallCount: () => set({ turnCallCount: 0 }),

      beginTurn: (stop) => {
        // A function of its own per turn, so one stop given twice is still two turns.
        const entry = () => stop();
        turns.add(entry);
        return () => void turns.delete(entry);
      },
      endTurn: () => {
        get().setPendingApproval(null);
        for (const stop of [...turns]) stop();
        turns.clear();
        set({ agentRunning: false });
      },

      requestApproval: (record) =>
        new Promise<boolean>((decide) => {
          waiting.push({ record, decide });
          if (waiting.length === 1) showNext();
        }),
      answerApproval: (approved) => {
        const current = waiting.shift();
        if (!current) {
          if (get().pendingApproval) set({ pendingApproval: null });
          return;
        }
        current.decide(approved);
        showNext();
      },
    };
  });
  // Every change rewrites the stored switch and configuration.
  store.subscribe((s) => writeStoredText(AGENT_STORAGE_KEY, serializeAgentRecord(s)));
  return store;
}

export const useAgentStore = createAgentStore();

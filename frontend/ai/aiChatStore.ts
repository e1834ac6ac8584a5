// The AI assistant's store: service presets and generation settings, rules and skills, the files attached as
// context, the code-index status and the stored messages. Persisted under "vexorin-ai" after every change,
// except the presets' API keys, which live in the system's credential store and only in memory here.
import { create } from 'zustand';
import { invoke } from '../base/host';
import { openProject } from '../base/openProject';
import { useNotificationStore } from '../base/notificationStore';
import { readStoredRecord, removeStoredText, writeStoredText } from '../base/storedRecord';
import { AI_STORAGE_KEY, restoreAiRecord, serializeAiRecord, type AiPersisted } from './aiChatRecord';
import {
  NO_INDEX,
  type AiPreset,
  type AiRule,
  type AiSettings,
  type AiSkill,
  type IndexMeta,
  type IndexStatus,
} from './aiDefaults';
import { failureText, hostApiKeyBridge, type ApiKeyBridge } from './apiKeys';

export * from './aiDefaults';
export { AI_STORAGE_KEY } from './aiChatRecord';

export interface AiChatState extends AiPersisted {
  attachedFiles: string[];
  indexStatus: IndexStatus;
  indexBuilding: boolean;
  error: string | null;

  setSettings(changes: Partial<AiSettings>): void;
  updatePreset(id: string, changes: Partial<AiPreset>): void;
  addRule(rule: { name: string; content: string; enabled: boolean }): void;
  updateRule(id: string, changes: Partial<AiRule>): void;
  deleteRule(id: string): void;
  toggleRule(id: string): void;
  addSkill(skill: Omit<AiSkill, 'id'>): void;
  updateSkill(id: string, changes: Partial<AiSkill>): void;
  deleteSkill(id: string): void;
  toggleSkill(id: string): void;
  addAttachedFile(path: string): void;
  removeAttachedFile(path: string): void;
  clearAttachedFiles(): void;
  setIndexStatus(status: IndexStatus): void;
  setIndexBuilding(building: boolean): void;
  // The code index of `projectPath` through the native index commands. An answer that comes back after another
  // project was opened is dropped; failures are only logged (the status shown stays as it was).
  refreshIndexStatus(projectPath: string): Promise<void>;
  // One build at a time: a build asked for while one runs does nothing.
  buildIndex(projectPath: string): Promise<void>;
  resetIndex(projectPath: string): Promise<void>;
  clearMessages(): void;
  setError(error: string | null): void;
  // Removes the stored record and every preset's key from the credential store; what is in memory stays until
  // the page reloads, and the next change writes the record again. Rejects with the credential store's text when
  // it keeps the keys (the record is removed all the same), so that the caller reports a clearing that failed.
  clearStoredData(): Promise<void>;
}

export interface AiChatStoreOptions {
  storedText?: string | null;
  keys?: ApiKeyBridge;
}

const replaceById = <T extends { id: string }>(list: T[], id: string, change: (item: T) => T): T[] | null =>
  list.some((item) => item.id === id) ? list.map((item) => (item.id === id ? change(item) : item)) : null;

export function createAiChatStore({
  storedText = readStoredRecord(AI_STORAGE_KEY),
  keys = hostApiKeyBridge(),
}: AiChatStoreOptions = {}) {
  const restored = restoreAiRecord(storedText);
  const stillOpen = (projectPath: string) => openProject().projectPath() === projectPath;
  const store = create<AiChatState>()((set, get) => ({
    settings: restored.settings,
    rules: restored.rules,
    skills: restored.skills,
    messages: restored.messages,
    attachedFiles: [],
    indexStatus: NO_INDEX,
    indexBuilding: false,
    error: null,

    setSettings: (changes) => set((s) => ({ settings: { ...s.settings, ...changes } })),
    updatePreset: (id, changes) =>
      set((s) => {
        const presets = replaceById(s.settings.presets, id, (p) => ({ ...p, ...changes }));
        return presets ? { settings: { ...s.settings, presets } } : s;
      }),
    addRule: ({ name, content, enabled }) =>
      set((s) => ({ rules: [...s.rules, { id: `rule-${Date.now()}`, name, content, enabled }] })),
    updateRule: (id, changes) =>
      set((s) => ({ rules: replaceById(s.rules, id, (r) => ({ ...r, ...changes })) ?? s.rules })),
    deleteRule: (id) => set((s) => ({ rules: s.rules.filter((r) => r.id !== id) })),
    toggleRule: (id) =>
      set((s) => ({ rules: replaceById(s.rules, id, (r) => ({ ...r, enabled: !r.enabled })) ?? s.rules })),
    addSkill: (skill) =>
      set((s) => ({
        skills: [...s.skills, { ...skill, triggerKeywords: [...skill.triggerKeywords], id: `skill-${Date.now()}` }],
      })),
    updateSkill: (id, changes) =>
      set((s) => ({ skills: replaceById(s.skills, id, (k) => ({ ...k, ...changes })) ?? s.skills })),
    deleteSkill: (id) => set((s) => ({ skills: s.skills.filter((k) => k.id !== id) })),
    toggleSkill: (id) =>
      set((s) => ({ skills: replaceById(s.skills, id, (k) => ({ ...k, enabled: !k.enabled })) ?? s.skills })),
    addAttachedFile: (path) =>
      set((s) => (s.attachedFiles.includes(path) ? s : { attachedFiles: [...s.attachedFiles, path] })),
    removeAttachedFile: (path) => set((s) => ({ attachedFiles: s.attachedFiles.filter((p) => p !== path) })),
    clearAttachedFiles: () => set({ attachedFiles: [] }),
    setIndexStatus: (indexStatus) => set({ indexStatus }),
    setIndexBuilding: (indexBuilding) => set({ indexBuilding }),
    refreshIndexStatus: async (projectPath) => {
      try {
        const status = await invoke<IndexStatus>('get_index_status', { projectPath });
        if (stillOpen(projectPath)) set({ indexStatus: status });
      } catch {
        // The status shown stays as it was.
      }
    },
    buildIndex: async (projectPath) => {
      if (get().indexBuilding) return;
      set({ indexBuilding: true });
      try {
        const meta = await invoke<IndexMeta>('build_code_index', { projectPath });
        if (stillOpen(projectPath)) set({ indexStatus: { exists: true, meta } });
      } catch (e) {
        console.error('构建索引失败:', e);
      } finally {
        set({ indexBuilding: false });
      }
    },
    resetIndex: async (projectPath) => {
      try {
        await invoke('reset_code_index', { projectPath });
        if (stillOpen(projectPath)) set({ indexStatus: NO_INDEX });
      } catch (e) {
        console.error('重置索引失败:', e);
      }
    },
    clearMessages: () => set({ messages: [] }),
    setError: (error) => set({ error }),
    clearStoredData: async () => {
      try {
        await keys.clear();
        sync.forgetStored();
      } catch (e) {
        const text = failureText(e);
        set({ error: text });
        throw new Error(text);
      } finally {
        // Last, so that the error a failed key removal sets does not write the record straight back.
        removeStoredText(AI_STORAGE_KEY);
      }
    },
  }));

  // Every change, by an action or a direct replacement, rewrites the whole record (keys left out).
  const writeRecord = () => writeStoredText(AI_STORAGE_KEY, serializeAiRecord(store.getState()));

  const reportKeyFailure = (text: string) => {
    if (store.getState().error === text) return;
    store.getState().setError(text);
    useNotificationStore.getState().notify('error', 'API Key 未保存', text);
  };

  const sync = new ApiKeySync(keys, reportKeyFailure);
  // While keys of an earlier version move out of the stored record, the record is left as it is, so that a
  // key the credential store refuses is not lost with it before the user has heard of it.
  let migrating = restored.legacyKeys.size > 0;
  store.subscribe((state) => {
    sync.follow(state.settings.presets);
    if (!migrating) writeRecord();
  });

  void (async () => {
    if (migrating) {
      const moved = await sync.migrate(restored.legacyKeys);
      migrating = false;
      if (moved) writeRecord();
    }
    const loaded = await sync.load(
      store.getState().settings.presets.map((p) => p.id),
      restored.legacyKeys,
    );
    for (const [id, apiKey] of loaded) {
      // A key typed while the stored one was on its way wins.
      const preset = store.getState().settings.presets.find((p) => p.id === id);
      if (preset && preset.apiKey === '') store.getState().updatePreset(id, { apiKey });
    }
  })();

  return Object.assign(store, { keysReady: sync.ready });
}

// Keeps the credential store in step with the keys in memory. `requested` is the last key asked for per
// preset (stored, loaded, or on its way); a preset whose key in memory differs from it gets the new one saved,
// or its stored key deleted when the new one is empty.
class ApiKeySync {
  private readonly requested = new Map<string, string>();
  private readonly stored = new Map<string, string>();
  private resolveReady!: () => void;
  readonly ready = new Promise<void>((resolve) => (this.resolveReady = resolve));

  constructor(
    private readonly keys: ApiKeyBridge,
    private readonly onFailure: (text: string) => void,
  ) {}

  follow(presets: AiPreset[]): void {
    for (const p of presets) {
      const apiKey = typeof p.apiKey === 'string' ? p.apiKey : '';
      if (apiKey === (this.requested.get(p.id) ?? '')) continue;
      this.requested.set(p.id, apiKey);
      void this.save(p.id, apiKey);
    }
  }

  // Moves keys found in an earlier version's record into the credential store; true when all of them moved.
  async migrate(legacy: Map<string, string>): Promise<boolean> {
    for (const [id, apiKey] of legacy) this.requested.set(id, apiKey);
    const results = await Promise.all([...legacy].map(([id, apiKey]) => this.save(id, apiKey)));
    return results.every(Boolean);
  }

  // Reads the stored keys of the presets not in `skip`; answers those found.
  async load(ids: string[], skip: Map<string, string>): Promise<Map<string, string>> {
    const found = new Map<string, string>();
    for (const id of ids) {
      if (skip.has(id)) continue;
      try {
        const apiKey = await this.keys.get(id);
        if (!apiKey || this.requested.has(id)) continue;
        this.requested.set(id, apiKey);
        this.stored.set(id, apiKey);
        found.set(id, apiKey);
      } catch (e) {
        // The text names the preset, never a key.
        console.warn('[AI] 读取 API Key 失败:', id, failureText(e));
      }
    }
    this.resolveReady();
    return found;
  }

  forgetStored(): void {
    this.stored.clear();
  }

  private async save(id: string, apiKey: string): Promise<boolean> {
    try {
      if (apiKey === '') await this.keys.delete(id);
      else await this.keys.set(id, apiKey);
      this.stored.set(id, apiKey);
      return true;
    } catch (e) {
      // A later change of any kind tries again, unless a newer key is already on its way.
      if (this.requested.get(id) === apiKey) this.requested.set(id, this.stored.get(id) ?? '');
      this.onFailure(failureText(e));
      return false;
    }
  }
}

export const useAiChatStore = createAiChatStore();

// The assistant's stored record under "vexorin-ai": how it is written (never with a key in it) and how a
// stored one is merged over the starting values.
import { isPlainObject, parseStoredState, storedRecordText } from '../base/storedRecord';
import {
  defaultRules,
  defaultSettings,
  defaultSkills,
  type AiPreset,
  type AiRule,
  type AiSettings,
  type AiSkill,
  type StoredChatMessage,
} from './aiDefaults';

export const AI_STORAGE_KEY = 'vexorin-ai';
export const STORED_MESSAGE_LIMIT = 50;

export interface AiPersisted {
  settings: AiSettings;
  messages: StoredChatMessage[];
  rules: AiRule[];
  skills: AiSkill[];
}

export interface RestoredAiRecord extends AiPersisted {
  // Keys an earlier version wrote into the record, by preset id; they are to move into the credential store.
  legacyKeys: Map<string, string>;
}

export function serializeAiRecord(s: AiPersisted): string {
  return storedRecordText({
    settings: { ...s.settings, presets: s.settings.presets.map((p) => ({ ...p, apiKey: '' })) },
    messages: s.messages.slice(-STORED_MESSAGE_LIMIT),
    rules: s.rules,
    skills: s.skills,
  });
}

const nonEmptyList = (v: unknown): Record<string, unknown>[] | null => {
  if (!Array.isArray(v)) return null;
  const entries = v.filter(isPlainObject);
  return entries.length > 0 ? entries : null;
};

// A stored list replaces the defaults whole when it holds anything; missing members of its entries are filled in.
export function restoreAiRecord(text: string | null): RestoredAiRecord {
  const restored: RestoredAiRecord = {
    settings: defaultSettings(),
    messages: [],
    rules: defaultRules(),
    skills: defaultSkills(),
    legacyKeys: new Map(),
  };
  const stored = parseStoredState(text);
  if (!stored) return restored;

  if (isPlainObject(stored.settings)) {
    const { presets, ...members } = stored.settings;
    restored.settings = { ...restored.settings, ...(members as Partial<AiSettings>) };
    const storedPresets = nonEmptyList(presets);
    if (storedPresets) {
      restored.settings.presets = storedPresets.map((p) => {
        const preset = { ...p } as unknown as AiPreset;
        if (typeof preset.apiKey === 'string' && preset.apiKey !== '')
          restored.legacyKeys.set(preset.id, preset.apiKey);
        else preset.apiKey = '';
        return preset;
      });
    }
  }
  const rules = nonEmptyList(stored.rules);
  if (rules) restored.rules = rules.map((r) => ({ enabled: true, ...r }) as unknown as AiRule);
  const skills = nonEmptyList(stored.skills);
  if (skills) {
    restored.skills = skills.map(
      (s) => ({ triggerKeywords: [], promptTemplate: '', enabled: true, ...s }) as unknown as AiSkill,
    );
  }
  if (Array.isArray(stored.messages)) restored.messages = stored.messages as StoredChatMessage[];
  return restored;
}

// The assistant's stored record under "vexorin-ai": how it is written (never with a key in it) and how a
// stored one is merged over the starting values.
import {
  entry,
  list,
  number,
  readStoredMembers,
  record,
  settingsMembers,
  text,
  texts,
  boolean,
} from '../base/storedMembers';
import { parseStoredState, storedRecordText } from '../base/storedRecord';
import {
  defaultPresets,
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

const preset = entry<AiPreset>(
  (v) => defaultPresets().find((p) => p.id === v.id) ?? { id: '', name: '', apiUrl: '', apiKey: '', model: '' },
  { id: text, name: text, apiUrl: text, apiKey: text, model: text },
  ['id'],
);

const AI_RECORD = record<AiPersisted>({
  settings: record<AiSettings>({
    ...settingsMembers(defaultSettings()),
    // A stored list replaces the defaults whole when it holds anything.
    presets: list(preset, { emptyKeepsDefault: true }),
  }),
  messages: list(
    entry<StoredChatMessage>(
      { role: '', content: '', id: '', timestamp: 0 },
      { role: text, content: text, id: text, timestamp: number },
      ['role', 'content', 'id'],
    ),
  ),
  rules: list(
    entry<AiRule>(
      { id: '', name: '', content: '', enabled: true },
      { id: text, name: text, content: text, enabled: boolean },
      ['id'],
    ),
    { emptyKeepsDefault: true },
  ),
  skills: list(
    entry<AiSkill>(
      { id: '', name: '', description: '', triggerKeywords: [], promptTemplate: '', enabled: true },
      {
        id: text,
        name: text,
        description: text,
        triggerKeywords: texts,
        promptTemplate: text,
        enabled: boolean,
      },
      ['id'],
    ),
    { emptyKeepsDefault: true },
  ),
});

// Restores the stored record member by member over the starting values: a member of the wrong type or shape
// keeps its default (named in the console); an entry of a list that does not read is left out, and a list
// left empty keeps the defaults (stored messages excepted).
export function restoreAiRecord(stored: string | null): RestoredAiRecord {
  const defaults: AiPersisted = {
    settings: defaultSettings(),
    messages: [],
    rules: defaultRules(),
    skills: defaultSkills(),
  };
  const legacyKeys = new Map<string, string>();
  const state = parseStoredState(stored);
  if (!state) return { ...defaults, legacyKeys };
  const restored = readStoredMembers(AI_STORAGE_KEY, state, AI_RECORD, defaults);
  // Keys an earlier version wrote into the record: kept in memory, to move into the credential store.
  for (const p of restored.settings.presets) if (p.apiKey !== '') legacyKeys.set(p.id, p.apiKey);
  return { ...restored, legacyKeys };
}

// The presets' API keys at rest: in the system's credential store, reached through the native key commands.
// Calls go out one after another, so a key typed quickly is stored in the order it was typed.
import { hasHost, invoke } from '../base/host';

export interface ApiKeyBridge {
  // The stored key, or null when the preset has none.
  get(presetId: string): Promise<string | null>;
  set(presetId: string, apiKey: string): Promise<void>;
  delete(presetId: string): Promise<void>;
  // Removes the keys of every preset, also of presets no longer listed.
  clear(): Promise<void>;
}

export const NO_HOST_KEY_TEXT = '保存 API Key 失败: 当前页面没有连接本地程序，密钥无法安全保存';

// Failures arrive as the native error text; anything else is turned into one.
export const failureText = (e: unknown): string =>
  typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);

export function hostApiKeyBridge(): ApiKeyBridge {
  let tail: Promise<unknown> = Promise.resolve();
  const inTurn = <T>(call: () => Promise<T>): Promise<T> => {
    const next = tail.then(call, call);
    tail = next.catch(() => {});
    return next;
  };
  return {
    get: (presetId) =>
      hasHost() ? inTurn(() => invoke<string | null>('get_ai_api_key', { presetId })) : Promise.resolve(null),
    set: (presetId, apiKey) =>
      hasHost() ? inTurn(() => invoke<void>('set_ai_api_key', { presetId, apiKey })) : Promise.reject(NO_HOST_KEY_TEXT),
    delete: (presetId) =>
      hasHost() ? inTurn(() => invoke<void>('delete_ai_api_key', { presetId })) : Promise.resolve(),
    clear: () => (hasHost() ? inTurn(() => invoke<void>('clear_ai_api_keys')) : Promise.resolve()),
  };
}

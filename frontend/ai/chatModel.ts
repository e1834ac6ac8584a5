// The chat model of a preset: an OpenAI-compatible service at the preset's base address, with the key as a
// bearer token.
import { createOpenAICompatible } from '@ai-sdk/openai-compatible';
import type { LanguageModel } from 'ai';

export const PROVIDER_NAME = 'vexorin-provider';

// Requests go out with the page's own user agent. The library would add one of its own, and a web view that
// sends it (WebKit does) names it in the CORS preflight, which services that allow only the authorisation
// and content-type headers refuse.
const fetchWithPageUserAgent: typeof fetch = (input, init) => {
  const headers = new Headers(init?.headers);
  headers.delete('user-agent');
  return fetch(input, { ...init, headers });
};

export function createChatModel(apiUrl: string, apiKey: string, model: string): LanguageModel {
  const provider = createOpenAICompatible({
    name: PROVIDER_NAME,
    baseURL: apiUrl.replace(/\/+$/, ''),
    apiKey: apiKey === '' ? undefined : apiKey,
    fetch: fetchWithPageUserAgent,
  });
  return provider.chatModel(model);
}

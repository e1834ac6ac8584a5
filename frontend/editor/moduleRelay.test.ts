import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { describe, expect, test, vi } from 'vitest';
import { moduleDir } from '../../libvoxc/bind/module.mjs';
import { pageModuleEnv } from './compilerCopy';
import { isRelayMessage, relayedModuleEnv, relayedStream, type RelayMessage } from './moduleRelay';

const wasm = readFileSync(join(moduleDir, 'libvoxc.wasm'));
const gzip = new Uint8Array(gzipSync(wasm));
const exportsOf = (module: WebAssembly.Module) => WebAssembly.Module.exports(module);

// The relay's messages as the page's first script posts them: the compressed copy in pieces of `size`.
function pieces(bytes: Uint8Array, size: number): RelayMessage[] {
  const out: RelayMessage[] = [];
  for (let at = 0; at < bytes.length; at += size) out.push({ moduleChunk: bytes.slice(at, at + size) });
  return out;
}

describe('the compiler module relayed by the page', () => {
  test('its pieces, ended by null, are decompressed and compiled; the worker fetches nothing itself', async () => {
    const relay = relayedStream();
    const own = vi.fn(() => Promise.reject(new Error('not asked')));
    const compiled = relayedModuleEnv({ ...pageModuleEnv, compileModule: own }, relay.stream).compileModule!();
    for (const m of pieces(gzip, 8192)) relay.receive(m);
    relay.receive({ moduleChunk: null });
    // What comes after the end changes nothing.
    relay.receive({ moduleChunk: false });
    relay.receive({ moduleChunk: gzip.slice(0, 10) });
    expect(exportsOf(await compiled)).toEqual(exportsOf(new WebAssembly.Module(wasm)));
    expect(own).not.toHaveBeenCalled();
  });

  test.each([
    ['fails before any piece', [{ moduleChunk: false }]],
    ['fails halfway', [...pieces(gzip.slice(0, 100000), 8192), { moduleChunk: false }]],
    ['ends halfway', [...pieces(gzip.slice(0, 100000), 8192), { moduleChunk: null }]],
    [
      'relays bytes that are not the compressed module',
      [{ moduleChunk: new Uint8Array(wasm.slice(0, 5000)) }, { moduleChunk: null }],
    ],
  ] as Array<[string, RelayMessage[]]>)(
    'when the relay %s, the module is compiled the worker’s own way',
    async (_, messages) => {
      const relay = relayedStream();
      const own = vi.fn(() => WebAssembly.compile(wasm));
      const compiled = relayedModuleEnv({ ...pageModuleEnv, compileModule: own }, relay.stream).compileModule!();
      for (const m of messages) relay.receive(m);
      expect(exportsOf(await compiled)).toEqual(exportsOf(new WebAssembly.Module(wasm)));
      expect(own).toHaveBeenCalledTimes(1);
    },
  );

  test('relay messages are told apart from the page’s requests', () => {
    expect(isRelayMessage({ moduleChunk: null })).toBe(true);
    expect(isRelayMessage({ moduleChunk: false })).toBe(true);
    expect(isRelayMessage({ id: 1, method: 'init', args: [] })).toBe(false);
    expect(isRelayMessage(null)).toBe(false);
  });
});

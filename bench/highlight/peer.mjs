// The peer of the highlighting benchmarks: vscode-textmate on vscode-oniguruma, with the rules of
// vexorin.tmLanguage.json (or another text of that grammar).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
export const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');
export const grammarPath = join(dirname(fileURLToPath(import.meta.url)), 'vexorin.tmLanguage.json');

// A registry that loads the grammar as source.vx.
export async function peerRegistry(grammarText = readFileSync(grammarPath, 'utf8')) {
  await oniguruma.loadWASM(readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer);
  return new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async () => vsctm.parseRawGrammar(grammarText, grammarPath),
  });
}

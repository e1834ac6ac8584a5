// The highlighting engine loaded in node for the page's tests: the service's loader answers the emcc-built module
// (the wasm bytes read from the build), and the description files come from the repository.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { loadModule, repo } from '../../../Highlight/tests/module.mjs';
import type { LumatraceModule } from '../engineAdapter';
import { MODULE_FOLDER } from '../engineAdapter';
import type { HighlightEnv } from '../highlightService';

// `onModule` sees the module before the service uses it (a test may count its handles).
export function nodeHighlightEnv(onModule: (M: LumatraceModule) => void = () => {}): HighlightEnv {
  return {
    importLoader: async () => ({
      default: async () => {
        const M = await loadModule();
        onModule(M);
        return M;
      },
    }),
    fetchText: async (path) => readFileSync(join(repo, 'Highlight', path.slice(MODULE_FOLDER.length)), 'utf8'),
  };
}

// Page modules bundled for a test page, with Vite as the build does it: one ES module holding `entry`'s
// exports and everything they import (npm packages included), returned as text.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';

export const FRONTEND = join(import.meta.dirname, '..', '..', '..', 'frontend');

// `exports`: lines of an entry module; paths in them are taken relative to frontend/.
export async function bundleModule(exports) {
  const dir = mkdtempSync(join(tmpdir(), 'vexorin-bundle-'));
  try {
    const entry = join(dir, 'entry.ts');
    writeFileSync(
      entry,
      exports.map((line) => line.replace(/'\.\/(.+?)'/, (_, p) => `'${join(FRONTEND, p)}'`)).join('\n'),
    );
    const result = await build({
      configFile: false,
      logLevel: 'silent',
      root: FRONTEND,
      // Library builds leave this to the user of the library: here that is the page.
      define: { 'process.env.NODE_ENV': '"production"' },
      build: {
        write: false,
        minify: false,
        target: 'es2022',
        lib: { entry, formats: ['es'], fileName: 'bundle' },
      },
    });
    const outputs = (Array.isArray(result) ? result : [result]).flatMap((r) => r.output);
    const chunk = outputs.find((o) => o.type === 'chunk' && o.isEntry);
    if (!chunk) throw new Error('the bundle has no entry chunk');
    return chunk.code;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

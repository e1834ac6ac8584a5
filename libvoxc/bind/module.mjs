// Loads the emcc-built compiler module under node, and finds the native build beside it.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '..', '..');
export const build = process.env.VX_BUILD_DIR ?? join(repo, 'build');
export const moduleDir = join(build, 'wasm', 'libvoxc');
export const fixturesDir = join(repo, 'libvoxc', 'tests', 'fixtures');

// Options go to the factory as they are; `print` and `printErr` catch the module's standard streams.
export async function loadModule(options = {}) {
  const jsPath = join(moduleDir, 'libvoxc.js');
  if (!existsSync(jsPath)) throw new Error(`${jsPath} is missing: build with make wasm`);
  const jsUrl = pathToFileURL(jsPath);
  // The emitted loader looks for these two names when it runs under node.
  globalThis.__dirname = dirname(fileURLToPath(jsUrl));
  globalThis.require = createRequire(jsUrl);
  const factory = (await import(jsUrl.href)).default;
  return factory({ wasmBinary: readFileSync(join(moduleDir, 'libvoxc.wasm')), ...options });
}

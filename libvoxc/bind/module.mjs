// Loads the emcc-built compiler module under node, and finds the native build beside it.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '..', '..');
export const build = process.env.VX_BUILD_DIR ?? join(repo, 'build');
export const moduleDir = join(build, 'wasm', 'libvoxc');
export const fixturesDir = join(repo, 'libvoxc', 'tests', 'fixtures');
export const stdlibDir = join(repo, 'tests', 'fixtures', '基本库');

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

// The fixture corpus, each file also with errors put in: a cut, a stray bracket, a missing end, a bad token.
export function corpusWithErrors() {
  const files = {};
  for (const name of readdirSync(fixturesDir)
    .filter((n) => n.endsWith('.vx'))
    .sort()) {
    const text = readFileSync(join(fixturesDir, name), 'utf8');
    const lines = text.split('\n');
    const middle = Math.floor(lines.length / 2);
    const base = name.replace(/\.vx$/, '');
    files[`corpus/${base}.vx`] = text;
    files[`corpus/${base}.cut.vx`] = text.slice(0, Math.floor(text.length * 0.6));
    files[`corpus/${base}.bracket.vx`] = [...lines.slice(0, middle), '\t(( 类 ]', ...lines.slice(middle)].join('\n');
    files[`corpus/${base}.noend.vx`] = lines.filter((l) => !/^\s*结束/.test(l)).join('\n');
    files[`corpus/${base}.token.vx`] = [
      ...lines.slice(0, middle),
      '\t变量 "未结束 @ \\u12',
      ...lines.slice(middle),
    ].join('\n');
  }
  return files;
}

// The repository's standard library as the page hands it over: "基本库/NAME" → text.
export function stdlibFiles() {
  const files = {};
  for (const name of readdirSync(stdlibDir)
    .filter((n) => n.endsWith('.vx'))
    .sort())
    files[`基本库/${name}`] = readFileSync(join(stdlibDir, name), 'utf8');
  return files;
}

// The page's record module (frontend/editor/compilerRecords.ts), the one set of converters from the module's
// results to the plain records the page receives. It imports nothing but types, so its transpiled text runs
// as it is.
export async function loadPageRecords() {
  const ts = (await import('typescript')).default;
  const source = readFileSync(join(repo, 'frontend', 'editor', 'compilerRecords.ts'), 'utf8');
  const { outputText } = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  });
  return import('data:text/javascript;base64,' + Buffer.from(outputText).toString('base64'));
}

import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { COMPRESSED_SUFFIX, WASM_PATH } from './editor/compilerCopy';
import { RELAYED_WORKER_NAME } from './editor/moduleRelay';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..');
const outDir = join(repo, 'build', 'dist');

function findFile(dir: string, name: string): string | null {
  if (!existsSync(dir)) return null;
  for (const entry of readdirSync(dir)) {
    const path = join(dir, entry);
    const st = statSync(path);
    if (st.isFile() && entry === name) return path;
    if (st.isDirectory() && entry !== 'CMakeFiles') {
      const found = findFile(path, name);
      if (found) return found;
    }
  }
  return null;
}

// The two WebAssembly modules are built into build/wasm by their own build; when they exist they are copied
// into the page under /libvoxc/ and /Highlight/, where their loaders look for them. Without them the page
// still builds, and the compiler step of the splash finds no module. The standard library goes to /stdlib/web/.
function copyWasmModules(): Plugin {
  const modules: Array<{ folder: string; files: string[] }> = [
    { folder: 'libvoxc', files: ['libvoxc.js', 'libvoxc.wasm', 'libvoxc.d.ts'] },
    { folder: 'Highlight', files: ['liblumatrace.js', 'liblumatrace.wasm', 'liblumatrace.d.ts'] },
  ];
  return {
    name: 'vexorin-copy-wasm',
    apply: 'build',
    closeBundle() {
      const wasmRoot = join(repo, 'build', 'wasm');
      for (const { folder, files } of modules) {
        for (const file of files) {
          const built = findFile(wasmRoot, file) ?? findFile(join(repo, folder), file);
          if (!built) continue;
          mkdirSync(join(outDir, folder), { recursive: true });
          cpSync(built, join(outDir, folder, file));
        }
      }
      // The compiler module's compressed copy, which the page fetches in its place (editor/compilerCopy.ts).
      const compiler = join(outDir, 'libvoxc', 'libvoxc.wasm');
      if (existsSync(compiler)) writeFileSync(compiler + '.gz', gzipSync(readFileSync(compiler), { level: 9 }));
      const settings = join(repo, 'Highlight', 'HighlightSettings');
      if (existsSync(settings)) cpSync(settings, join(outDir, 'Highlight', 'HighlightSettings'), { recursive: true });
      // The page's own standard library, for projects without a 基本库 folder (the web platform's list).
      const library = join(repo, 'tests', 'fixtures', '基本库');
      mkdirSync(join(outDir, 'stdlib', 'web'), { recursive: true });
      for (const name of readdirSync(library).filter((n) => n.endsWith('.vx')))
        cpSync(join(library, name), join(outDir, 'stdlib', 'web', name));
    },
  };
}

// The compiler worker carries the module's loader in its own script (`virtual:libvoxc-loader`), so the loader is
// parsed as the worker starts instead of being fetched and imported once the worker runs: a worker's fetches
// and imports reach it through the page's main thread, which is busy with the page's own start just then.
// Without a built module the name stands for null and the worker fetches the loader as the main thread does.
const LOADER_MODULE = 'virtual:libvoxc-loader';
function bundledCompilerLoader(): Plugin {
  return {
    name: 'vexorin-bundled-compiler-loader',
    resolveId(id) {
      if (id !== LOADER_MODULE) return null;
      return (
        findFile(join(repo, 'build', 'wasm'), 'libvoxc.js') ??
        findFile(join(repo, 'libvoxc'), 'libvoxc.js') ??
        '\0' + id
      );
    },
    load(id) {
      return id === '\0' + LOADER_MODULE ? 'export default null;' : null;
    },
  };
}

// The page's fonts come from the npm font packages and are served with the page, never fetched from outside. The
// packages name their families "X Variable"; the page and the user's font settings name them "X", so the
// families are renamed as they are bundled. One variable file per subset carries every weight, and it is
// marked plain woff2, which every engine reads (some ignore a source marked "woff2-variations").
function bundledFontNames(): Plugin {
  return {
    name: 'vexorin-bundled-font-names',
    enforce: 'pre',
    transform(code, id) {
      if (!/[\\/]@fontsource-variable[\\/][^?]+\.css(\?|$)/.test(id)) return null;
      return code
        .replace(/font-family: '([^']+) Variable'/g, "font-family: '$1'")
        .replace(/format\('woff2-variations'\)/g, "format('woff2')");
    },
  };
}

// The compiler worker starts from the page's first script, a classic one in the head that runs before the
// bundle has been fetched and parsed, so the module's fetch and compilation overlap the page's own start. The
// script fetches the module's compressed copy itself and relays its pieces to the worker (editor/moduleRelay.ts):
// a worker's own fetch would wait for the main thread, busy with the bundle just then. Errors of the worker's
// start are kept for the compiler client, which takes the worker over (editor/compilerWorkerClient.ts).
function startCompilerWorkerFirst(): Plugin {
  return {
    name: 'vexorin-start-compiler-worker-first',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        const worker = Object.keys(ctx.bundle ?? {}).find((name) => /^assets\/compilerWorker-[^/]*\.js$/.test(name));
        if (!worker) throw new Error('the bundle has no compiler worker to start first');
        const script = `(() => {
  try {
    const worker = new Worker(${JSON.stringify('/' + worker)}, { type: 'module', name: ${JSON.stringify(RELAYED_WORKER_NAME)} });
    const errors = [];
    worker.addEventListener('error', (e) => errors.push(e));
    worker.addEventListener('messageerror', (e) => errors.push(e));
    window.__vexorinCompilerWorker = { worker, errors };
    const relay = (moduleChunk) => worker.postMessage({ moduleChunk });
    fetch(${JSON.stringify(WASM_PATH + COMPRESSED_SUFFIX)})
      .then(async (response) => {
        const type = response.headers.get('content-type') || '';
        if (!response.ok || !response.body || !/^application\\/gzip\\b/i.test(type)) throw new Error(type);
        const reader = response.body.getReader();
        for (let piece; !(piece = await reader.read()).done; ) relay(piece.value);
        relay(null);
      })
      .catch(() => relay(false));
  } catch {}
})();`;
        return [{ tag: 'script', children: script, injectTo: 'head-prepend' }];
      },
    },
  };
}

// One change to the editor library, made as it is bundled. With smooth scrolling on, the library animates every
// sideways scroll that keeps the cursor in view, so typing at the right edge of the view starts a 125 ms animation
// per key that redraws the whole editor (minimap included) in every frame, three to four times per key. Up and
// down it already scrolls at once when the step is at most a line; this gives the sideways step the same rule:
// at most two wide characters scroll at once, a longer jump is still animated, and so is any step while a scroll
// is still on its way (an immediate one would stop it where it is: a jump to a far line would stop short). The
// build fails if the library's code no longer has the line it replaces, so an upgrade cannot drop the change
// unnoticed.
const VIEW_LINES =
  /[\\/]monaco-editor[\\/]esm[\\/]vs[\\/]editor[\\/]browser[\\/]viewParts[\\/]viewLines[\\/]viewLines\.js$/;
const SIDEWAYS_REVEAL = `this._context.viewModel.viewLayout.setScrollPosition({
                        scrollLeft: newScrollLeft.scrollLeft
                    }, horizontalRevealRequest.scrollType);`;
const SIDEWAYS_REVEAL_SMALL_STEPS_AT_ONCE = `this._context.viewModel.viewLayout.setScrollPosition({
                        scrollLeft: newScrollLeft.scrollLeft
                    }, ((layout, future) => future.top === layout.getCurrentScrollTop() && future.left === layout.getCurrentScrollLeft() && Math.abs(future.left - newScrollLeft.scrollLeft) <= 4 * this._typicalHalfwidthCharacterWidth)(this._context.viewLayout, this._context.viewLayout.getFutureViewport()) ? 1 /* ScrollType.Immediate */ : horizontalRevealRequest.scrollType);`;
function editorSidewaysRevealAtOnce(): Plugin {
  return {
    name: 'vexorin-editor-sideways-reveal',
    enforce: 'pre',
    transform(code, id) {
      if (!VIEW_LINES.test(id.split('?')[0])) return null;
      if (!code.includes(SIDEWAYS_REVEAL)) throw new Error(`${id}: the sideways reveal to change is not there`);
      return code.replace(SIDEWAYS_REVEAL, SIDEWAYS_REVEAL_SMALL_STEPS_AT_ONCE);
    },
  };
}

export default defineConfig({
  root: here,
  publicDir: join(here, 'public'),
  base: '/',
  plugins: [
    bundledFontNames(),
    editorSidewaysRevealAtOnce(),
    react(),
    tailwindcss(),
    copyWasmModules(),
    startCompilerWorkerFirst(),
  ],
  build: {
    outDir,
    emptyOutDir: true,
    chunkSizeWarningLimit: 8000,
  },
  worker: { format: 'es', plugins: () => [bundledCompilerLoader()] },
});

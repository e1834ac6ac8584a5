import { cpSync, existsSync, mkdirSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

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
// still builds, and the compiler step of the splash finds no module.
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
      const settings = join(repo, 'Highlight', 'HighlightSettings');
      if (existsSync(settings)) cpSync(settings, join(outDir, 'Highlight', 'HighlightSettings'), { recursive: true });
    },
  };
}

export default defineConfig({
  root: here,
  publicDir: join(here, 'public'),
  base: '/',
  plugins: [react(), tailwindcss(), copyWasmModules()],
  build: {
    outDir,
    emptyOutDir: true,
    chunkSizeWarningLimit: 8000,
  },
  worker: { format: 'es' },
});

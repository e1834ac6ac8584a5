// The compiler module loaded in node for the page's tests: the copies' loader hands the factory the wasm bytes
// and quiet standard streams, and page assets come from a table.
import { loadModule, stdlibDir, stdlibFiles } from '../../../libvoxc/bind/module.mjs';
import type { LibvoxcModuleArg } from '../../../libvoxc/bind/libvoxc';
import type { ModuleEnv } from '../compilerCopy';
import type { SourceInput } from '../compilerRecords';

export { stdlibDir };

export function nodeModuleEnv(assets: Record<string, string> = {}, requested: string[] = []): ModuleEnv {
  return {
    importLoader: async () => ({
      default: (arg: LibvoxcModuleArg) => loadModule({ ...arg, print: () => {}, printErr: () => {} }),
    }),
    async fetchAsset(path) {
      requested.push(path);
      return path in assets ? { ok: true, text: assets[path] } : { ok: false, status: 404 };
    },
  };
}

// The repository's standard library as the scan answers it: "基本库/NAME" with its text.
export function stdlibInputs(): SourceInput[] {
  return Object.entries(stdlibFiles()).map(([relativePath, content]) => ({ relativePath, content }));
}

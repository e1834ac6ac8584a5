// The language store: compiler readiness, the open project's compile state and its diagnostics.
import { create } from 'zustand';
import { hasHost, invoke } from '../base/host';
import { callWorker, getProjectGeneration } from './compilerClient';

export interface Diagnostic {
  uri: string;
  startLine: number;
  startCol: number;
  endLine: number;
  endCol: number;
  message: string;
  level: 'error' | 'warning' | 'info' | 'debug';
  key: string;
}

export interface VexorinState {
  wasmReady: boolean;
  wasmLoading: boolean;
  compiled: boolean;
  compiling: boolean;
  ready: boolean;
  error: string | null;
  diagnostics: Record<string, Diagnostic[]>;
  errorCount: number;
  warningCount: number;
  diagnosticsVersion: number;
  loadWasm(): Promise<void>;
  openProject(path: string): Promise<void>;
  closeProject(): void;
  setDiagnostics(diagnostics: Record<string, Diagnostic[]>): void;
}

function countLevels(map: Record<string, Diagnostic[]>) {
  let errorCount = 0;
  let warningCount = 0;
  for (const list of Object.values(map)) {
    for (const d of list) {
      if (d.level === 'error') errorCount++;
      else if (d.level === 'warning') warningCount++;
    }
  }
  return { errorCount, warningCount };
}

export const useVexorinStore = create<VexorinState>()((set, get) => ({
  wasmReady: false,
  wasmLoading: false,
  compiled: false,
  compiling: false,
  ready: false,
  error: null,
  diagnostics: {},
  errorCount: 0,
  warningCount: 0,
  diagnosticsVersion: 0,

  async loadWasm() {
    if (get().wasmReady || get().wasmLoading) return;
    set({ wasmLoading: true });
    try {
      await callWorker('init');
      const loaded = await callWorker<boolean>('isWasmLoaded');
      set({ wasmReady: loaded === true, wasmLoading: false });
    } catch (e) {
      const message = e instanceof Error && e.message ? e.message : 'WASM 加载失败';
      set({ wasmReady: false, wasmLoading: false, error: message });
    }
  },

  async openProject(path) {
    const s = get();
    if (!s.wasmReady || !hasHost() || s.compiling) return;
    const startedIn = getProjectGeneration();
    const superseded = (step: string) => {
      if (getProjectGeneration() === startedIn) return false;
      console.log(`[VexorinStore] 项目已切换，放弃打开 (${step}):`, path);
      return true;
    };
    set({ compiling: true, compiled: false, ready: false });
    try {
      const sources = await invoke('scan_vexorin_sources', { path });
      if (superseded('scan')) return;
      const stdlib = await invoke('scan_stdlib_sources', { path });
      if (superseded('stdlib')) return;
      await callWorker('openProject', path, sources, stdlib);
      if (superseded('open')) return;
      const compiled = await callWorker<boolean>('isProjectCompiled');
      if (superseded('compile')) return;
      set({ ready: true, compiled: compiled === true, compiling: false });
    } catch (e) {
      if (getProjectGeneration() !== startedIn) return;
      console.error('[VexorinStore] 打开项目失败:', e);
      set({ compiling: false, compiled: true, ready: false });
    }
  },

  closeProject() {
    callWorker('closeProject').catch((e) => console.error('[VexorinStore] closeProject:', e));
    set({
      ready: false,
      compiled: false,
      compiling: false,
      diagnostics: {},
      errorCount: 0,
      warningCount: 0,
      diagnosticsVersion: 0,
    });
  },

  setDiagnostics(diagnostics) {
    set((s) => ({ diagnostics, ...countLevels(diagnostics), diagnosticsVersion: s.diagnosticsVersion + 1 }));
  },
}));

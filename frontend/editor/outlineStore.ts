// The outline of the active source file, as the compiler worker describes its elements.
import { create } from 'zustand';
import { getProjectGeneration, sourceElements } from './compilerWorkerClient';
import type { ElementNode, ElementRecord, RangeRecord } from './compilerRecords';
import { flushSourceEdits } from './sourceEdits';

export type SourceRange = RangeRecord;
export type SourceElement = ElementRecord;
export type OutlineNode = ElementNode;

export interface OutlineState {
  cachedFile: string | null;
  elements: OutlineNode[];
  version: number;
  refresh(path: string): Promise<void>;
  clear(): void;
}

export const useOutlineStore = create<OutlineState>()((set) => ({
  cachedFile: null,
  elements: [],
  version: 0,
  async refresh(path) {
    const startedIn = getProjectGeneration();
    let elements: OutlineNode[] = [];
    try {
      flushSourceEdits();
      const result = await sourceElements(path);
      elements = Array.isArray(result) ? result : [];
    } catch {
      elements = [];
    }
    if (getProjectGeneration() !== startedIn) return;
    set((s) => ({ cachedFile: path, elements, version: s.version + 1 }));
  },
  clear() {
    set((s) => ({ cachedFile: null, elements: [], version: s.version + 1 }));
  },
}));

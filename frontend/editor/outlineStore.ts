// The outline of the active source file, as the compiler worker describes its elements. It is asked again after
// every lint result, mostly to answer what it answered before: an answer keeps every element that did not change,
// and an unchanged answer keeps the stored list, so the outline and the breadcrumbs draw only what changed.
import { create } from 'zustand';
import { shareEqual } from '../base/structuralSharing';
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
    set((s) => ({ cachedFile: path, elements: shareEqual(s.elements, elements), version: s.version + 1 }));
  },
  clear() {
    set((s) => ({ cachedFile: null, elements: [], version: s.version + 1 }));
  },
}));

// The outline of the active source file, as the compiler describes its elements.
import { create } from 'zustand';
import { callWorker, getProjectGeneration } from './compilerClient';

export interface SourceRange {
  startLine: number;
  startCol: number;
  endLine: number;
  endCol: number;
}

export interface SourceElement {
  kind: number;
  name: string;
  detail?: string;
  range: SourceRange;
  identifierRange: SourceRange;
}

export interface OutlineNode {
  element: SourceElement;
  children: OutlineNode[];
}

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
      const result = await callWorker<OutlineNode[] | null>('getSourceElements', path);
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

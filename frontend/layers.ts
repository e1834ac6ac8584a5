// The page's folder layers, checked by layers.test.ts over every module of frontend/:
// - base/ imports nothing of the page but base/;
// - nothing imports workbench/ but workbench/ itself and the entry (main.tsx);
// - a subsystem reaches another subsystem only through its store's public module (a file named "…Store");
// - the folders import each other without a cycle.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';

export interface ImportEdge {
  from: string; // module path relative to frontend/, e.g. "project/FileTree.tsx"
  to: string; // resolved target, same form, without extension, e.g. "base/layoutStore"
}

const ROOT_FOLDER = '.';

export function folderOf(modulePath: string): string {
  const slash = modulePath.indexOf('/');
  return slash < 0 ? ROOT_FOLDER : modulePath.slice(0, slash);
}

const isStoreModule = (target: string) => /Store$/.test(target.slice(target.lastIndexOf('/') + 1));

// Every relative import, dynamic import and vi.mock of the page's sources, resolved against its file.
export function collectImports(frontendDir: string): ImportEdge[] {
  const edges: ImportEdge[] = [];
  const visit = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) {
        if (name !== 'node_modules' && name !== 'public') visit(path);
        continue;
      }
      if (!/\.(ts|tsx)$/.test(name) || name.endsWith('.d.ts')) continue;
      const from = relative(frontendDir, path);
      const text = readFileSync(path, 'utf8');
      for (const m of text.matchAll(/(?:\bfrom|\bimport\(|\bvi\.mock\(|^import)\s*['"](\.{1,2}\/[^'"]+)['"]/gm)) {
        const target = relative(frontendDir, resolve(dirname(path), m[1])).replace(/\.(ts|tsx|js|mjs)$/, '');
        edges.push({ from, to: target });
      }
    }
  };
  visit(frontendDir);
  return edges;
}

// The rules above, one text per broken one; empty when the layers hold.
export function layerViolations(edges: ImportEdge[]): string[] {
  const problems: string[] = [];
  const folderEdges = new Map<string, Set<string>>();
  for (const { from, to } of edges) {
    const a = folderOf(from);
    const b = folderOf(to);
    if (b.startsWith('..')) continue; // outside the page (the modules' declarations); the bind tests watch those
    if (a === b) continue;
    if (a === 'base') problems.push(`${from} imports ${to}: base/ imports nothing above it`);
    if (b === 'workbench' && a !== ROOT_FOLDER)
      problems.push(`${from} imports ${to}: only the entry imports the workbench`);
    const subsystem = (f: string) => f !== 'base' && f !== 'workbench' && f !== ROOT_FOLDER;
    if (subsystem(a) && subsystem(b) && !isStoreModule(to))
      problems.push(`${from} imports ${to}: another subsystem is reached only through its store`);
    if (!folderEdges.has(a)) folderEdges.set(a, new Set());
    folderEdges.get(a)!.add(b);
  }
  const cycle = findCycle(folderEdges);
  if (cycle) problems.push(`the folders import each other in a cycle: ${cycle.join(' → ')}`);
  return problems;
}

// A depth-first search for a back edge; returns the cycle's folders, first one repeated at the end.
export function findCycle(graph: Map<string, Set<string>>): string[] | null {
  const state = new Map<string, 'open' | 'done'>();
  const path: string[] = [];
  const visit = (node: string): string[] | null => {
    state.set(node, 'open');
    path.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') return [...path.slice(path.indexOf(next)), next];
      if (!state.has(next)) {
        const found = visit(next);
        if (found) return found;
      }
    }
    path.pop();
    state.set(node, 'done');
    return null;
  };
  for (const node of [...graph.keys()].sort()) {
    if (!state.has(node)) {
      const found = visit(node);
      if (found) return found;
    }
  }
  return null;
}

// @vitest-environment node
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';
import { collectImports, layerViolations, type ImportEdge } from './layers';

const here = dirname(fileURLToPath(import.meta.url));

describe('page layers', () => {
  test('the page as it stands keeps its layers', () => {
    const edges = collectImports(here);
    expect(edges.length).toBeGreaterThan(50);
    expect(layerViolations(edges)).toEqual([]);
  });

  const page: ImportEdge[] = [
    { from: 'workbench/AppRoot.tsx', to: 'project/WelcomePage' },
    { from: 'project/projectStore.ts', to: 'base/host' },
    { from: 'editor/vexorinStore.ts', to: 'project/projectStore' },
    { from: 'main.tsx', to: 'workbench/AppRoot' },
  ];
  test.each<[string, ImportEdge, RegExp]>([
    ['a cycle between two subsystems', { from: 'project/tabs.ts', to: 'editor/vexorinStore' }, /cycle: .*editor/],
    ['base reaching up', { from: 'base/theme.ts', to: 'project/projectStore' }, /base\/ imports nothing above it/],
    ['a subsystem importing the workbench', { from: 'git/GitPanel.tsx', to: 'workbench/Sidebars' }, /only the entry/],
    ['an internal module of another subsystem', { from: 'git/gitStore.ts', to: 'project/paths' }, /through its store/],
  ])('%s is refused', (_name, edge, message) => {
    expect(layerViolations(page)).toEqual([]);
    expect(layerViolations([...page, edge]).join('\n')).toMatch(message);
  });
});

// The pure rules of the editor area's tab bar and breadcrumbs: titles, colours, the tab menu with its enabling
// rules, the paths it copies, and the chain of symbols around the cursor.
import type { ContextMenuItem } from '../base/ContextMenu';
import { baseName, isDiffTab, tabFilePath } from '../project/projectStore';
import type { ElementNode } from './compilerRecords';

export const tabTitle = (id: string): string => baseName(tabFilePath(id));

const FILE_COLORS: Array<[string[], string]> = [
  [['.tsx', '.jsx'], '#61dafb'],
  [['.ts'], '#3178c6'],
  [['.js'], '#f7df1e'],
  [['.json'], '#cb8c15'],
  [['.rs'], '#dea584'],
  [['.py'], '#3572a5'],
  [['.css', '.scss'], '#563d7c'],
  [['.html'], '#e44d26'],
  [['.md'], '#519aba'],
];

export function fileColor(id: string): string {
  for (const [endings, color] of FILE_COLORS) if (endings.some((e) => id.endsWith(e))) return color;
  return '#858585';
}

export type TabMenuAction = 'close' | 'closeOthers' | 'closeToRight' | 'closeAll' | 'copyPath' | 'copyRelativePath';

// `closeKeys`: the keys the page closes a tab on (none when the key-binding table has no such row).
export function tabMenuItems(openTabs: readonly string[], id: string, closeKeys?: string): ContextMenuItem[] {
  const last = openTabs[openTabs.length - 1] === id;
  return [
    { id: 'close', label: '关闭', ...(closeKeys ? { shortcut: closeKeys } : {}) },
    { id: 'closeOthers', label: '关闭其他', disabled: openTabs.length <= 1 },
    { id: 'closeToRight', label: '关闭右侧', disabled: last, dividerAfter: true },
    { id: 'closeAll', label: '关闭全部', dividerAfter: true },
    { id: 'copyPath', label: '复制完整路径' },
    { id: 'copyRelativePath', label: '复制相对路径' },
  ];
}

// Where the file of a Git path lies: its project-relative path (null outside the project folder) and its absolute
// path (null while the repository's root is not known).
export type ChangedFile = (gitPath: string) => { inProject: string | null; absolute: string | null };

// What the two copy items put on the clipboard. A diff tab copies the path of its file, not its tab id: it names
// the file by Git's path, relative to the repository, which `changed` places. A file tab's full path needs an
// open project.
export function copiedPath(
  action: 'copyPath' | 'copyRelativePath',
  id: string,
  projectPath: string | null,
  changed: ChangedFile,
): string | null {
  const path = tabFilePath(id);
  if (isDiffTab(id)) {
    const file = changed(path);
    return action === 'copyRelativePath' ? (file.inProject ?? path) : file.absolute;
  }
  if (action === 'copyRelativePath') return path;
  return projectPath === null ? null : `${projectPath}/${path}`;
}

export interface SymbolStep {
  name: string;
  kind: number;
}

// From the top level down, the element whose range holds the cursor (0-based line and column), until a level
// has none.
export function symbolChain(elements: readonly ElementNode[], line: number, col: number): SymbolStep[] {
  const chain: SymbolStep[] = [];
  let level = elements;
  for (;;) {
    const hit = level.find(({ element: { range: r } }) => {
      if (line < r.startLine || line > r.endLine) return false;
      if (line === r.startLine && col < r.startCol) return false;
      if (line === r.endLine && col > r.endCol) return false;
      return true;
    });
    if (!hit) return chain;
    chain.push({ name: hit.element.name, kind: hit.element.kind });
    level = hit.children ?? [];
  }
}

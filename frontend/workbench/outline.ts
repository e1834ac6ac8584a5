import type { OutlineNode } from '../editor/outlineStore';
import { extensionOf } from '../base/cursorStore';

export type OutlineKind =
  | 'function'
  | 'method'
  | 'class'
  | 'interface'
  | 'constant'
  | 'type'
  | 'variable'
  | 'getter'
  | 'setter'
  | 'event'
  | 'parameter'
  | 'annotation';

export interface OutlineItem {
  id: string;
  label: string;
  kind: OutlineKind;
  line: number;
  col: number;
  children?: OutlineItem[];
}

const ELEMENT_KINDS: Record<number, OutlineKind> = {
  1: 'class',
  2: 'variable',
  3: 'method',
  4: 'getter',
  5: 'setter',
  6: 'event',
  7: 'event',
  8: 'parameter',
  9: 'annotation',
};

// Items made for the elements they show: an element the outline store kept from its last answer keeps its item,
// so the panel redraws only rows whose element changed.
const converted = new WeakMap<OutlineNode, OutlineItem>();

export function convertElements(nodes: OutlineNode[]): OutlineItem[] {
  return nodes.map((node, p) => {
    const e = node.element;
    const { startLine, startCol } = e.identifierRange;
    const id = `voxc-${startLine}-${startCol}-${p}`;
    const cached = converted.get(node);
    if (cached?.id === id) return cached;
    const kind = ELEMENT_KINDS[e.kind] ?? 'variable';
    const children = node.children?.length ? convertElements(node.children) : undefined;
    const item: OutlineItem = {
      id,
      label: kind === 'method' || kind === 'function' ? `${e.name}()` : e.name,
      kind,
      line: startLine + 1,
      col: startCol + 1,
      ...(children ? { children } : {}),
    };
    converted.set(node, item);
    return item;
  });
}

type Rule = { re: RegExp; id: string; kind: OutlineKind; label: (name: string) => string };
const fn = (name: string) => `${name}()`;
const same = (name: string) => name;
const SCRIPT_RULES: Rule[] = [
  { re: /^(?:export\s+)?(?:async\s+)?function\s+(\w+)/, id: 'fn', kind: 'function', label: fn },
  { re: /^(?:export\s+)?const\s+(\w+)\s*=\s*(?:async\s*)?\(/, id: 'fn', kind: 'function', label: fn },
  { re: /^(?:export\s+)?class\s+(\w+)/, id: 'cls', kind: 'class', label: same },
  { re: /^(?:export\s+)?interface\s+(\w+)/, id: 'iface', kind: 'interface', label: same },
  { re: /^(?:export\s+)?type\s+(\w+)/, id: 'type', kind: 'type', label: same },
];
const RUST_RULES: Rule[] = [
  { re: /^(?:pub\s+)?(?:async\s+)?fn\s+(\w+)/, id: 'fn', kind: 'function', label: fn },
  { re: /^(?:pub\s+)?struct\s+(\w+)/, id: 'struct', kind: 'class', label: same },
  { re: /^impl\s+(\w+)/, id: 'impl', kind: 'interface', label: (name) => `impl ${name}` },
];

// Top-level declarations of a script file, found line by line.
export function scanScriptOutline(text: string, path: string): OutlineItem[] {
  const ext = extensionOf(path);
  const rules = ['ts', 'tsx', 'js', 'jsx'].includes(ext) ? SCRIPT_RULES : ext === 'rs' ? RUST_RULES : [];
  if (rules.length === 0) return [];
  const items: OutlineItem[] = [];
  text.split('\n').forEach((line, r) => {
    for (const rule of rules) {
      const m = rule.re.exec(line);
      if (m) items.push({ id: `${rule.id}-${r}`, label: rule.label(m[1]), kind: rule.kind, line: r + 1, col: 1 });
    }
  });
  return items;
}

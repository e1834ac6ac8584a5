import DataObjectIcon from '@mui/icons-material/DataObject';
import CodeIcon from '@mui/icons-material/Code';
import EventIcon from '@mui/icons-material/Event';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import ChevronRightIcon from '@mui/icons-material/ChevronRight';
import EditIcon from '@mui/icons-material/Edit';
import FunctionsIcon from '@mui/icons-material/Functions';
import TuneIcon from '@mui/icons-material/Tune';
import VisibilityIcon from '@mui/icons-material/Visibility';
import { Box, Collapse, List, ListItemButton, Typography } from '@mui/material';
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useOutlineStore } from '../editor/outlineStore';
import { useProjectStore } from '../project/projectStore';
import { convertElements, scanScriptOutline, type OutlineItem, type OutlineKind } from './outline';

const img = (src: string, alt: string) => (
  <Box component="img" src={src} alt={alt} sx={{ width: 16, height: 16, objectFit: 'contain' }} />
);
const KIND_ICONS: Record<OutlineKind, () => ReactNode> = {
  function: () => <FunctionsIcon sx={{ fontSize: 16, color: '#dcdcaa' }} />,
  method: () => <FunctionsIcon sx={{ fontSize: 16, color: '#dcdcaa' }} />,
  class: () => img('/Rg.png', '类'),
  interface: () => <DataObjectIcon sx={{ fontSize: 16, color: '#4ec9b0' }} />,
  constant: () => img('/var-icon.svg', '常量'),
  type: () => <CodeIcon sx={{ fontSize: 16, color: '#4ec9b0' }} />,
  variable: () => img('/var-icon.svg', '变量'),
  getter: () => <VisibilityIcon sx={{ fontSize: 16, color: '#dcdcaa' }} />,
  setter: () => <EditIcon sx={{ fontSize: 16, color: '#dcdcaa' }} />,
  event: () => <EventIcon sx={{ fontSize: 16, color: '#c586c0' }} />,
  parameter: () => img('/var-icon.svg', '参数'),
  annotation: () => <TuneIcon sx={{ fontSize: 16, color: '#d7ba7d' }} />,
};
const kindIcon = (kind: string) => (KIND_ICONS[kind as OutlineKind] ?? (() => <CodeIcon sx={{ fontSize: 16 }} />))();

// One row's look: drawn again only when what it shows changes, not when its element merely moved to another line.
const RowButton = memo(function RowButton({
  label,
  kind,
  depth,
  hasChildren,
  expanded,
  onClick,
}: {
  label: string;
  kind: string;
  depth: number;
  hasChildren: boolean;
  expanded: boolean;
  onClick(): void;
}) {
  return (
    <ListItemButton data-kind={kind} sx={{ py: '1px', pl: `${4 + depth * 6}px`, minHeight: 26 }} onClick={onClick}>
      <Box sx={{ width: 20, display: 'flex', flexShrink: 0 }}>
        {hasChildren &&
          (expanded ? <ExpandMoreIcon sx={{ fontSize: 14 }} /> : <ChevronRightIcon sx={{ fontSize: 14 }} />)}
      </Box>
      <Box sx={{ minWidth: 24, display: 'flex' }}>{kindIcon(kind)}</Box>
      <Typography noWrap sx={{ fontSize: '0.8125rem', fontFamily: "'JetBrains Mono', 'Noto Sans Mono', monospace" }}>
        {label}
      </Typography>
    </ListItemButton>
  );
});

// Every row holds one line of at least 26 px; the list draws the rows near the part of it in view and stands the
// others in by blank space of their height, so a long outline costs the page's frames no more than a short one.
const ROW_PX = 26;
const AHEAD_ROWS = 40; // drawn beyond each edge of the view
const STEP_ROWS = 20; // the drawn stretch moves in steps of this many rows
const FIRST_ROWS = 200; // drawn until the list's place on the screen is known

interface RowSpan {
  from: number;
  to: number;
}

// The rows an item takes: its own and, while it is expanded, its children's; kept per item for one set of
// collapsed rows.
const rowCache = new WeakMap<OutlineItem, { collapsed: ReadonlySet<string>; rows: number }>();
function rowsOf(item: OutlineItem, collapsed: ReadonlySet<string>): number {
  const cached = rowCache.get(item);
  if (cached?.collapsed === collapsed) return cached.rows;
  let rows = 1;
  if (item.children?.length && !collapsed.has(item.id)) for (const c of item.children) rows += rowsOf(c, collapsed);
  rowCache.set(item, { collapsed, rows });
  return rows;
}

const allIds = (items: OutlineItem[], into = new Set<string>()): Set<string> => {
  for (const item of items) {
    into.add(item.id);
    if (item.children) allIds(item.children, into);
  }
  return into;
};

// What every row reads; it changes only when a row is toggled or the list scrolls.
interface Shared {
  collapsed: ReadonlySet<string>;
  view: RowSpan;
  toggle(id: string): void;
}

// Siblings from row `top` on: those within the window drawn, each run of the others one blank of their height.
function Rows({ items, depth, top, shared }: { items: OutlineItem[]; depth: number; top: number; shared: Shared }) {
  const out: ReactNode[] = [];
  let at = top;
  let blank = 0;
  let blankKey = '';
  const flush = () => {
    if (blank) out.push(<div key={`blank:${blankKey}`} aria-hidden style={{ height: blank * ROW_PX }} />);
    blank = 0;
  };
  for (const item of items) {
    const rows = rowsOf(item, shared.collapsed);
    if (at + rows <= shared.view.from || at >= shared.view.to) {
      if (!blank) blankKey = item.id;
      blank += rows;
    } else {
      flush();
      out.push(<Row key={item.id} item={item} depth={depth} top={at} shared={shared} />);
    }
    at += rows;
  }
  flush();
  return <>{out}</>;
}

// Items are kept while their elements are (convertElements), so a row whose item is the same one skips.
const Row = memo(function Row({
  item,
  depth,
  top,
  shared,
}: {
  item: OutlineItem;
  depth: number;
  top: number;
  shared: Shared;
}) {
  const expanded = !shared.collapsed.has(item.id);
  const setPendingGoto = useProjectStore((s) => s.setPendingGoto);
  const hasChildren = !!item.children?.length;
  const { toggle } = shared;
  // A click goes to where the element is now.
  const shown = useRef(item);
  shown.current = item;
  const onClick = useCallback(() => {
    const current = shown.current;
    if (current.children?.length) toggle(current.id);
    setPendingGoto({ line: current.line, col: current.col });
  }, [setPendingGoto, toggle]);
  return (
    <>
      <RowButton
        label={item.label}
        kind={item.kind}
        depth={depth}
        hasChildren={hasChildren}
        expanded={expanded}
        onClick={onClick}
      />
      {hasChildren && (
        <Collapse in={expanded} timeout="auto" unmountOnExit>
          <Rows items={item.children!} depth={depth + 1} top={top + 1} shared={shared} />
        </Collapse>
      )}
    </>
  );
});

const scrollerOf = (node: HTMLElement): HTMLElement | null => {
  for (let at = node.parentElement; at; at = at.parentElement)
    if (/(auto|scroll)/.test(getComputedStyle(at).overflowY)) return at;
  return null;
};

// The rows of the list in view (with those ahead), from where the list stands in its scrolling box.
function useRowsInView(list: RefObject<HTMLElement | null>, shown: boolean): RowSpan {
  const [view, setView] = useState<RowSpan>({ from: 0, to: FIRST_ROWS });
  useEffect(() => {
    const node = list.current;
    const scroller = node && scrollerOf(node);
    if (!node || !scroller) return;
    const measure = () => {
      const height = scroller.clientHeight;
      if (height === 0) return; // not laid out
      const offset = node.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      const first = Math.floor(-offset / ROW_PX) - AHEAD_ROWS;
      const last = Math.ceil((height - offset) / ROW_PX) + AHEAD_ROWS;
      const from = Math.max(0, Math.floor(first / STEP_ROWS) * STEP_ROWS);
      const to = Math.max(from + STEP_ROWS, Math.ceil(last / STEP_ROWS) * STEP_ROWS);
      setView((v) => (v.from === from && v.to === to ? v : { from, to }));
    };
    measure();
    scroller.addEventListener('scroll', measure, { passive: true });
    const resized = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    resized?.observe(scroller);
    return () => {
      scroller.removeEventListener('scroll', measure);
      resized?.disconnect();
    };
  }, [list, shown]);
  return view;
}

export function OutlinePanel() {
  const activeTab = useProjectStore((s) => s.activeTab);
  const getFileContent = useProjectStore((s) => s.getFileContent);
  const cachedFile = useOutlineStore((s) => s.cachedFile);
  const elements = useOutlineStore((s) => s.elements);
  const isSource = activeTab?.endsWith('.vx') ?? false;
  const sourceItems = useMemo(() => (isSource ? convertElements(elements) : []), [isSource, elements]);
  const items = !activeTab
    ? []
    : isSource
      ? cachedFile === activeTab
        ? sourceItems
        : []
      : scanScriptOutline(getFileContent(activeTab) ?? '', activeTab);
  // The collapsed rows, by id: a row's state lasts while a row of its id is in the list.
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set<string>());
  useEffect(
    () =>
      setCollapsed((was) => {
        if (was.size === 0) return was;
        const ids = allIds(items);
        const kept = [...was].filter((id) => ids.has(id));
        return kept.length === was.size ? was : new Set(kept);
      }),
    [items],
  );
  const toggle = useCallback(
    (id: string) =>
      setCollapsed((was) => {
        const next = new Set(was);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [],
  );
  const list = useRef<HTMLUListElement>(null);
  const view = useRowsInView(list, items.length > 0);
  const shared = useMemo(() => ({ collapsed, view, toggle }), [collapsed, view, toggle]);
  const message = (text: string) => (
    <Typography variant="body2" sx={{ p: '8px', color: 'text.secondary' }}>
      {text}
    </Typography>
  );
  if (!activeTab) return message('打开文件以查看大纲');
  if (items.length === 0) return message('暂无大纲');
  return (
    <List ref={list} dense disablePadding data-testid="outline-list">
      <Rows items={items} depth={0} top={0} shared={shared} />
    </List>
  );
}

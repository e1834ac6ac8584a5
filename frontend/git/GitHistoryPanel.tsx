// The bottom panel's Git history: the commit list with its graph, labels, authors and dates, a search filter,
// the detail of one commit, and per commit a menu to copy its id, revert it or reset to it. Everything comes
// from and goes through the Git store. The first page of the log is drawn whole; once further pages were
// scrolled in, only the rows near the visible part are drawn.
import ContentCopyIcon from '@mui/icons-material/ContentCopy';
import FilterListIcon from '@mui/icons-material/FilterList';
import RefreshIcon from '@mui/icons-material/Refresh';
import RestartAltIcon from '@mui/icons-material/RestartAlt';
import SearchIcon from '@mui/icons-material/Search';
import UndoIcon from '@mui/icons-material/Undo';
import {
  Box,
  CircularProgress,
  Collapse,
  IconButton,
  InputAdornment,
  TextField,
  Tooltip,
  Typography,
} from '@mui/material';
import type { Theme } from '@mui/material/styles';
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent,
  type MutableRefObject,
} from 'react';
import { ContextMenu, type ContextMenuItem, type MenuPosition } from '../base/ContextMenu';
import { copyText } from '../base/clipboard';
import { useLayoutStore } from '../base/layoutStore';
import { zoomFactor } from '../base/zoom';
import { useProjectStore } from '../project/projectStore';
import { CommitDetailView } from './CommitDetailView';
import { LOG_LIMIT, LOG_PAGE, useGitStore } from './gitStore';
import { graphWidth, HISTORY_ROW_HEIGHT } from './historyGraph';
import { filterCommits } from './historyLook';
import { historyViewSx } from './historyParts';
import type { CommitInfo } from './records';
import { RESET_MODES, ResetDialog, type ResetMode, type ResetRequest } from './ResetDialog';
import { CommitRowPainter } from './commitRowPainter';
import { laneScale, watchPixelRatio } from './laneCanvas';

const git = () => useGitStore.getState();

// Leaves a commit's detail: nothing selected, nothing of it kept.
function closeCommit() {
  git().setSelectedCommitId(null);
  useGitStore.setState({ commitDetail: null, commitDiffResults: [] });
}

// A scroll that comes within half a page of the end of the list asks for the next page, so that it is there
// before a steady scroll reaches the end.
const PREFETCH_PX = (LOG_PAGE / 2) * HISTORY_ROW_HEIGHT;

export const nearEnd = (box: { scrollTop: number; clientHeight: number; scrollHeight: number }) =>
  box.scrollTop + box.clientHeight >= box.scrollHeight - PREFETCH_PX;

const RESET_COLORS: Record<ResetMode, string> = { soft: '#e2b93d', mixed: '#ce9178', hard: '#f44747' };
const RESET_LABELS: Record<ResetMode, string> = {
  soft: '重置到此提交 (Soft)',
  mixed: '重置到此提交 (Mixed)',
  hard: '重置到此提交 (Hard)',
};

export const commitMenuItems = (): ContextMenuItem[] => [
  { id: 'copy', label: '复制提交 ID', icon: <ContentCopyIcon />, dividerAfter: true },
  { id: 'revert', label: '回退此提交 (Revert)', icon: <UndoIcon />, dividerAfter: true },
  ...RESET_MODES.map((mode) => ({
    id: `reset-${mode}`,
    label: RESET_LABELS[mode],
    icon: <RestartAltIcon sx={{ color: RESET_COLORS[mode] }} />,
  })),
];

function Notice({ text }: { text: string }) {
  return (
    <Box sx={{ height: '100%', display: 'flex', alignItems: 'center', justifyContent: 'center', p: '16px' }}>
      <Typography sx={{ fontSize: 13, color: 'text.secondary' }}>{text}</Typography>
    </Box>
  );
}

export function GitHistoryPanel() {
  const path = useProjectStore((s) => s.currentProjectPath);
  const isRepo = useGitStore((s) => s.repoInfo?.is_repo === true);
  const detail = useGitStore((s) => s.commitDetail);
  const selected = useGitStore((s) => s.selectedCommitId);
  const [searchOpen, setSearchOpen] = useState(false);
  const [search, setSearch] = useState('');
  const [openFile, setOpenFile] = useState<string | null>(null);
  // Where the list was scrolled to, so coming back from a commit's detail finds the same rows.
  const listScroll = useRef(0);

  // The log is asked for as soon as the view is being made, before React builds and the browser lays out the
  // rest of the panel, so that the native side walks the history meanwhile. Asking changes nothing in the store
  // until the answer comes, so it is safe here.
  const asked = useRef<string | null>(null);
  if (asked.current !== path) {
    asked.current = path;
    if (path !== null) {
      // Opened before the Git panel ever read this project, the view would not know that it is a repository. The
      // native side answers in turn, so the quick summary is asked first: the rows show as soon as the log is in.
      if (git().repoInfo === null) void git().fetchRepoInfo(path);
      void git().fetchLog(path);
    }
  }
  useEffect(() => {
    listScroll.current = 0;
  }, [path]);

  const openCommit = useCallback(
    (commit: CommitInfo) => {
      if (path === null) return;
      if (commit.id === git().selectedCommitId) {
        closeCommit();
        return;
      }
      setOpenFile(null);
      void git().fetchCommitDetail(path, commit.id);
    },
    [path],
  );

  if (path === null || !isRepo) return <Notice text="无 Git 仓库" />;
  if (detail && selected)
    return (
      <CommitDetailView
        path={path}
        commitId={selected}
        detail={detail}
        openFile={openFile}
        onOpenFile={setOpenFile}
        onBack={() => {
          setOpenFile(null);
          closeCommit();
        }}
      />
    );
  return (
    <HistoryList
      path={path}
      search={search}
      searchOpen={searchOpen}
      onSearch={setSearch}
      onToggleSearch={() => {
        if (searchOpen) setSearch('');
        setSearchOpen(!searchOpen);
      }}
      onOpenCommit={openCommit}
      scrollMemory={listScroll}
    />
  );
}

interface HistoryListProps {
  path: string;
  search: string;
  searchOpen: boolean;
  onSearch(text: string): void;
  onToggleSearch(): void;
  onOpenCommit(commit: CommitInfo): void;
  scrollMemory: MutableRefObject<number>;
}

function HistoryList({
  path,
  search,
  searchOpen,
  onSearch,
  onToggleSearch,
  onOpenCommit,
  scrollMemory,
}: HistoryListProps) {
  const entries = useGitStore((s) => s.logEntries);
  const loading = useGitStore((s) => s.loading);
  const shown = useMemo(() => filterCommits(entries, search), [entries, search]);
  const width = useMemo(() => graphWidth(entries), [entries]);
  const [menu, setMenu] = useState<{ position: MenuPosition; commit: CommitInfo } | null>(null);
  const [reset, setReset] = useState<ResetRequest | null>(null);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (searchOpen) field.current?.focus();
  }, [searchOpen]);

  const onContextMenu = useCallback((e: MouseEvent, commit: CommitInfo) => {
    e.preventDefault();
    e.stopPropagation();
    setMenu({ position: { mouseX: e.clientX, mouseY: e.clientY }, commit });
  }, []);

  const onMenuAction = (id: string) => {
    const commit = menu?.commit;
    if (!commit) return;
    if (id === 'copy') void copyText(commit.id);
    else if (id === 'revert') void git().revertCommit(path, commit.id);
    else {
      const mode = RESET_MODES.find((m) => id === `reset-${m}`);
      if (mode) setReset({ id: commit.id, shortId: commit.short_id, message: commit.message, mode });
    }
  };

  const emptyText = search !== '' ? '没有匹配的提交' : '暂无提交记录';
  return (
    <Box data-testid="git-history" sx={(theme) => ({ ...historyViewSx(theme), ...listClasses(theme) })}>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: '4px', height: 30, px: '8px', flexShrink: 0 }}>
        <Typography sx={{ fontSize: 12, fontWeight: 600 }}>提交历史</Typography>
        <Typography data-testid="git-log-count" sx={{ fontSize: 12, color: 'text.secondary' }}>
          ({shown.length})
        </Typography>
        <Box sx={{ flex: 1 }} />
        <Tooltip title="搜索提交">
          <IconButton
            size="small"
            aria-label="搜索提交"
            aria-pressed={searchOpen}
            color={searchOpen ? 'primary' : 'default'}
            onClick={onToggleSearch}
            sx={{ bgcolor: searchOpen ? 'action.selected' : undefined }}
          >
            <SearchIcon sx={{ fontSize: 16 }} />
          </IconButton>
        </Tooltip>
        <Tooltip title="刷新">
          <span>
            <IconButton size="small" aria-label="刷新" disabled={loading} onClick={() => void git().fetchLog(path)}>
              {loading ? <CircularProgress size={12} /> : <RefreshIcon sx={{ fontSize: 16 }} />}
            </IconButton>
          </span>
        </Tooltip>
      </Box>
      <Collapse in={searchOpen} sx={{ flexShrink: 0 }}>
        <Box sx={{ px: '8px', pb: '4px' }}>
          <TextField
            inputRef={field}
            fullWidth
            size="small"
            placeholder="搜索提交信息、作者、ID、分支..."
            value={search}
            onChange={(e) => onSearch(e.target.value)}
            slotProps={{
              input: {
                startAdornment: (
                  <InputAdornment position="start">
                    <FilterListIcon sx={{ fontSize: 14 }} />
                  </InputAdornment>
                ),
                sx: { height: 28, fontSize: 12 },
              },
            }}
          />
        </Box>
      </Collapse>
      <CommitRows
        path={path}
        commits={shown}
        width={width}
        emptyText={loading ? null : emptyText}
        onOpenCommit={onOpenCommit}
        onContextMenu={onContextMenu}
        scrollMemory={scrollMemory}
      />
      <ContextMenu
        position={menu?.position ?? null}
        onClose={() => setMenu(null)}
        minWidth={180}
        items={menu ? commitMenuItems() : []}
        onAction={onMenuAction}
      />
      <ResetDialog
        request={reset}
        onClose={() => setReset(null)}
        onConfirm={(r) => git().resetToCommit(path, r.id, r.mode)}
      />
    </Box>
  );
}

interface CommitRowsProps {
  path: string;
  commits: readonly CommitInfo[];
  width: number;
  emptyText: string | null;
  onOpenCommit(commit: CommitInfo): void;
  onContextMenu(e: MouseEvent, commit: CommitInfo): void;
  scrollMemory: MutableRefObject<number>;
}

// The scrolling list. Its rows are drawn by a painter of their own (commitRowPainter.ts), not by React: a
// scroll reaches them in the same frame and costs only the rows that come into view. Clicks and the context
// menu are heard once, on the list.
function CommitRows({ path, commits, width, emptyText, onOpenCommit, onContextMenu, scrollMemory }: CommitRowsProps) {
  const box = useRef<HTMLDivElement>(null);
  const rows = useRef<HTMLDivElement>(null);
  const painter = useRef<CommitRowPainter | null>(null);
  // The lanes are drawn at the device pixels of the screen and the interface zoom.
  const zoom = useLayoutStore((s) => zoomFactor(s.appearanceSettings.uiScale));
  useLayoutEffect(() => {
    const el = box.current!;
    painter.current = new CommitRowPainter(el, rows.current!);
    painter.current.rescale(laneScale(zoom));
    // The rows first, so that the list is as high as they are; then the place it was left at. Only when the list
    // appears: later scrolls are the user's.
    painter.current.show(commits, width, LOG_LIMIT);
    el.scrollTop = scrollMemory.current;
    painter.current.follow(el.scrollTop, el.clientHeight);
  }, []);
  useLayoutEffect(() => {
    const rescale = () => painter.current?.rescale(laneScale(zoom));
    rescale();
    return watchPixelRatio(rescale);
  }, [zoom]);
  const shown = useRef({ commits, width });
  useLayoutEffect(() => {
    if (shown.current.commits === commits && shown.current.width === width) return;
    shown.current = { commits, width };
    painter.current?.show(commits, width, LOG_LIMIT);
  }, [commits, width]);
  const follow = useRef<() => void>(() => {});
  follow.current = () => {
    // Measured once, before the painter writes anything.
    const el = box.current!;
    const at = { scrollTop: el.scrollTop, clientHeight: el.clientHeight, scrollHeight: el.scrollHeight };
    painter.current?.follow(at.scrollTop, at.clientHeight);
    scrollMemory.current = at.scrollTop;
    if (nearEnd(at)) void git().fetchMoreLog(path);
  };
  useEffect(() => {
    const el = box.current!;
    // Heard straight from the element, passively, without React's event system in between.
    const onScroll = () => {
      painter.current?.scrolled();
      follow.current();
    };
    el.addEventListener('scroll', onScroll, { passive: true });
    const observer =
      typeof ResizeObserver === 'undefined'
        ? null
        : new ResizeObserver(() => painter.current?.follow(el.scrollTop, el.clientHeight));
    observer?.observe(el);
    return () => {
      el.removeEventListener('scroll', onScroll);
      observer?.disconnect();
      painter.current?.dispose();
    };
  }, []);
  const commitOf = (e: MouseEvent) => painter.current?.commitAt(e.target, e.clientY) ?? null;
  return (
    <div
      ref={box}
      className="git-log-scroll vx-log-scroll"
      data-testid="git-log-list"
      // Moves of the pointer only: rows scrolling under a pointer at rest are not each lit and given a title.
      onPointerMove={(e) => painter.current?.pointer(e.target, e.clientY)}
      onPointerLeave={(e) => painter.current?.pointer(null, e.clientY)}
      onClick={(e) => {
        const commit = commitOf(e);
        if (commit) onOpenCommit(commit);
      }}
      onContextMenu={(e) => {
        const commit = commitOf(e);
        if (commit) onContextMenu(e, commit);
      }}
    >
      {commits.length === 0 && emptyText && <Notice text={emptyText} />}
      {/* Each row sits at its own place inside; the rows are the painter's, React never touches them. */}
      <div ref={rows} style={{ position: 'relative', display: commits.length === 0 ? 'none' : undefined }} />
    </div>
  );
}

// The list's look, given once by the view around it: the scrolling box and its rows are plain elements, cheap
// to draw again on every frame of a scroll. Lengths are written in px: a bare number for a gap or padding would
// be read as the theme's spacing unit.
const listClasses = (theme: Theme) => ({
  // Contained, so rows coming and going lay out and paint only the list.
  '& .vx-log-scroll': {
    flex: 1,
    minHeight: 0,
    overflowY: 'auto',
    position: 'relative',
    contain: 'strict',
    fontFamily: theme.typography.fontFamily ?? 'inherit',
  },
  // A row is moved to its place, never laid out there, and what changes inside it stays inside it.
  '& .vx-commit-row': {
    position: 'absolute',
    top: 0,
    left: 0,
    right: 0,
    height: HISTORY_ROW_HEIGHT,
    contain: 'strict',
    display: 'flex',
    alignItems: 'center',
    paddingRight: '8px',
    cursor: 'pointer',
    userSelect: 'none',
    // The divider is painted under the graph, so lanes run on unbroken from row to row.
    boxShadow: `inset 0 -1px 0 ${theme.palette.divider}`,
    // The row under the pointer, lit by the painter (not by :hover, see its `scrolled`).
    '&.vx-row-lit': { backgroundColor: theme.palette.action.hover },
  },
  // A list drawn whole (a first page of fifty): the rows out of sight are in the document but not styled, laid out
  // or painted until they come near. A windowed list has only a few rows out of sight, which it fills ahead.
  '& .vx-rows-whole > .vx-commit-row': { contentVisibility: 'auto' },
  // While the list scrolls (see the painter's `scrolled`), the rows let the pointer through to the box of rows.
  '& .vx-rows-scrolling > .vx-commit-row': { pointerEvents: 'none' },
  // The room of a row's lanes; the list's one lane canvas is drawn over it (see laneCanvas.ts).
  // The row's children say their box sizing themselves (the value they would inherit): the page's base rule
  // inherits it explicitly, which has the browser restyle every child of a row whenever the row is moved.
  '& .vx-commit-graph': { flexShrink: 0, height: HISTORY_ROW_HEIGHT, boxSizing: 'border-box' },
  '& .vx-commit-text': {
    boxSizing: 'border-box',
    flex: 1,
    minWidth: 0,
    paddingLeft: '4px',
    display: 'flex',
    flexDirection: 'column',
    gap: '2px',
  },
  '& .vx-commit-line': { display: 'flex', alignItems: 'center', gap: '4px', minWidth: 0, lineHeight: '16px' },
  '& .vx-commit-message, & .vx-commit-author': {
    minWidth: 0,
    overflow: 'hidden',
    textOverflow: 'ellipsis',
    whiteSpace: 'nowrap',
  },
  '& .vx-commit-message': { fontSize: 12, color: theme.palette.text.primary },
  '& .vx-commit-meta': { fontSize: 11, color: theme.palette.text.secondary },
  '& .vx-commit-date': { flexShrink: 0 },
});

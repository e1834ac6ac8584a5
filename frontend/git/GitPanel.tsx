// The left sidebar's Git view: toolbar, remote and branch chips, the commit box, the staged and unstaged change
// lists with their menus, the statistics and three dialogs. It keeps almost no state of its own: it reads and
// changes the Git store, and while it is shown with a project open it keeps that store fresh by polling.
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import GitIcon from '@mui/icons-material/CallSplit';
import TaskAltIcon from '@mui/icons-material/TaskAlt';
import { Box, Button, ButtonBase, Collapse, TextField, Typography } from '@mui/material';
import { useEffect, useMemo, useState, type MouseEvent, type ReactNode } from 'react';
import { ContextMenu, type MenuPosition } from '../base/ContextMenu';
import { copyText } from '../base/clipboard';
import { useLayoutStore } from '../base/layoutStore';
import { useProjectStore } from '../project/projectStore';
import { ChangeList, type ChangeListProps } from './ChangeList';
import { AddRemoteDialog, DiscardAllDialog, NewBranchDialog } from './GitDialogs';
import { BranchChip, GitErrorAlert, GitToolbar, RemoteChip } from './GitHeader';
import { areaMenuItems, FileMenu, type ChangeArea } from './GitMenus';
import { GitStatsSection } from './GitStatsSection';
import { changedFile, LOG_LIMIT, useGitStore, type FileStatus } from './gitStore';
import { isVirtual } from './virtualWindow';

export const POLL_MS = 5000;

const git = () => useGitStore.getState();
const openHistory = () => useLayoutStore.getState().setBottomActiveTab('gitlog');
const menuAt = (e: MouseEvent): MenuPosition => ({ mouseX: e.clientX, mouseY: e.clientY });

// Once when a project is shown (and again for each new one), then the summary, status, branches and remotes
// every five seconds; the log is read only at the start.
function useGitPolling(path: string | null) {
  useEffect(() => {
    if (path === null) return;
    void git().refreshAll(path);
    void git().fetchLog(path, LOG_LIMIT);
    const timer = setInterval(() => void git().refreshAll(path), POLL_MS);
    return () => clearInterval(timer);
  }, [path]);
}

function Notice({ children }: { children: ReactNode }) {
  return (
    <Box
      sx={{
        p: '16px',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        gap: '8px',
        color: 'text.secondary',
        textAlign: 'center',
      }}
    >
      {children}
    </Box>
  );
}

export function GitPanel() {
  const path = useProjectStore((s) => s.currentProjectPath);
  const repoInfo = useGitStore((s) => s.repoInfo);
  const loading = useGitStore((s) => s.loading);
  useGitPolling(path);
  if (path === null)
    return (
      <Notice>
        <Typography sx={{ fontSize: 13 }}>请先打开项目</Typography>
      </Notice>
    );
  // Until the first summary arrives the full panel stands, so an ordinary repository does not flicker.
  if (repoInfo && !repoInfo.is_repo)
    return (
      <Notice>
        <GitIcon sx={{ fontSize: 40, opacity: 0.5 }} />
        <Typography sx={{ fontSize: 13 }}>当前目录不是 Git 仓库</Typography>
        <Button variant="contained" size="small" disabled={loading} onClick={() => void git().initRepo(path)}>
          初始化仓库
        </Button>
      </Notice>
    );
  return <RepositoryView path={path} />;
}

type Dialog = 'branch' | 'discard' | 'remote' | null;

function RepositoryView({ path }: { path: string }) {
  const records = useGitStore((s) => s.fileStatuses);
  const selectedFile = useGitStore((s) => s.selectedFile);
  const [open, setOpen] = useState({ staged: true, unstaged: true, stats: true });
  const [dialog, setDialog] = useState<Dialog>(null);
  const [fileMenu, setFileMenu] = useState<{ position: MenuPosition; file: FileStatus } | null>(null);
  const [areaMenu, setAreaMenu] = useState<{ position: MenuPosition; area: ChangeArea } | null>(null);
  const staged = useMemo(() => records.filter((r) => r.staged), [records]);
  const unstaged = useMemo(() => records.filter((r) => !r.staged), [records]);
  const fold = (section: keyof typeof open) => setOpen((o) => ({ ...o, [section]: !o[section] }));

  // Made once per project, so the rows' cached handlers last across polls.
  const actions = useMemo(() => {
    // A record whose path is not the file's exact name would act on no file, or on another one.
    const exact =
      (act: (f: FileStatus) => void) =>
      (f: FileStatus): void => {
        if (!f.inexact_path) act(f);
      };
    const openDiff = exact((f) => {
      git().setSelectedFile(f.path);
      void git().fetchDiff(path, f.path, f.staged);
      useProjectStore.getState().openDiffTab(f.path, f.staged);
    });
    const list: Omit<ChangeListProps, 'files' | 'selectedFile'> = {
      onFileClick: openDiff,
      onStage: exact((f) => void git().stageFile(path, f.path)),
      onUnstage: exact((f) => void git().unstageFile(path, f.path)),
      onDiscard: exact((f) => void git().discardFile(path, f.path)),
      onContextMenu: (e, f) => {
        e.preventDefault();
        e.stopPropagation();
        setFileMenu({ position: menuAt(e), file: f });
      },
    };
    return { openDiff, list };
  }, [path]);

  const onArea = (area: ChangeArea) => (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    setAreaMenu({ position: menuAt(e), area });
  };

  const onAreaAction = (id: string) => {
    const s = git();
    const run: Record<string, () => void> = {
      'unstage-all': () => void s.unstageAll(path),
      'stage-all': () => void s.stageAll(path),
      'discard-all': () => setDialog('discard'),
      refresh: () => void s.refreshAll(path),
      pull: () => void s.pull(path, s.selectedRemote),
      push: () => void s.push(path, s.selectedRemote),
      history: openHistory,
    };
    run[id]?.();
  };

  return (
    <Box data-testid="git-panel" sx={{ height: '100%', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <GitErrorAlert />
      <GitToolbar path={path} hasUnstaged={unstaged.length > 0} onDiscardAll={() => setDialog('discard')} />
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '4px', px: '8px', pb: '4px' }}>
        <RemoteChip path={path} onAddRemote={() => setDialog('remote')} />
        <BranchChip path={path} onNewBranch={() => setDialog('branch')} />
      </Box>
      <CommitBox path={path} stagedCount={staged.length} />
      <Box
        className="git-file-list-scroll"
        data-testid="git-changes"
        onContextMenu={onArea('blank')}
        sx={{ flex: 1, minHeight: 0, overflowY: 'auto', pb: '8px' }}
      >
        <ListSection
          testId="git-staged"
          title="暂存的更改"
          files={staged}
          open={open.staged}
          onToggle={() => fold('staged')}
          onContextMenu={onArea('staged')}
          bulk={{ label: '全部取消暂存', run: () => void git().unstageAll(path) }}
        >
          <ChangeList files={staged} selectedFile={selectedFile} {...actions.list} />
        </ListSection>
        <ListSection
          testId="git-unstaged"
          title="更改"
          files={unstaged}
          open={open.unstaged}
          onToggle={() => fold('unstaged')}
          onContextMenu={onArea('unstaged')}
          bulk={{ label: '全部暂存', run: () => void git().stageAll(path) }}
        >
          <ChangeList files={unstaged} selectedFile={selectedFile} {...actions.list} />
        </ListSection>
        {records.length === 0 && (
          <Box onContextMenu={onArea('blank')}>
            <Notice>
              <TaskAltIcon sx={{ fontSize: 32, opacity: 0.5 }} />
              <Typography sx={{ fontSize: 13 }}>没有更改</Typography>
            </Notice>
          </Box>
        )}
      </Box>
      <GitStatsSection
        open={open.stats}
        onToggle={() => fold('stats')}
        onHistory={openHistory}
        onContextMenu={onArea('blank')}
      />

      <FileMenu
        anchorPosition={fileMenu?.position ?? null}
        file={fileMenu?.file ?? null}
        onClose={() => setFileMenu(null)}
        onOpenDiff={actions.openDiff}
        inProject={fileMenu !== null && changedFile(fileMenu.file.path).inProject !== null}
        onOpenFile={(f) => {
          const file = changedFile(f.path).inProject;
          if (file !== null) void useProjectStore.getState().openFile(file);
        }}
        onStage={actions.list.onStage}
        onUnstage={actions.list.onUnstage}
        onDiscard={actions.list.onDiscard}
        // Linux paths keep their "/".
        onCopyPath={(f) => {
          const absolute = changedFile(f.path).absolute;
          if (absolute !== null) void copyText(absolute);
        }}
        onCopyRelPath={(f) => void copyText(f.path)}
      />
      <ContextMenu
        position={areaMenu?.position ?? null}
        onClose={() => setAreaMenu(null)}
        items={areaMenu ? areaMenuItems(areaMenu.area, staged.length, unstaged.length) : []}
        onAction={onAreaAction}
      />
      <NewBranchDialog
        open={dialog === 'branch'}
        onClose={() => setDialog(null)}
        onCreate={(name) => void git().createBranch(path, name)}
      />
      <DiscardAllDialog
        open={dialog === 'discard'}
        onClose={() => setDialog(null)}
        onConfirm={() => void git().discardAll(path)}
      />
      <AddRemoteDialog
        open={dialog === 'remote'}
        onClose={() => setDialog(null)}
        onAdd={(name, url) => void git().addRemote(path, name, url)}
      />
    </Box>
  );
}

function CommitBox({ path, stagedCount }: { path: string; stagedCount: number }) {
  const message = useGitStore((s) => s.commitMessage);
  const loading = useGitStore((s) => s.loading);
  return (
    <Box sx={{ px: '8px', pb: '6px', display: 'flex', flexDirection: 'column', gap: '4px' }}>
      <TextField
        multiline
        maxRows={4}
        size="small"
        placeholder="提交信息..."
        value={message}
        onChange={(e) => git().setCommitMessage(e.target.value)}
        slotProps={{ htmlInput: { 'aria-label': '提交信息', style: { fontSize: 13 } } }}
      />
      <Button
        variant="contained"
        size="small"
        disabled={loading || message.trim() === '' || stagedCount === 0}
        onClick={() => void git().commit(path)}
      >
        {`提交 ${stagedCount > 0 ? `(${stagedCount})` : ''}`}
      </Button>
    </Box>
  );
}

function ListSection({
  testId,
  title,
  files,
  open,
  onToggle,
  onContextMenu,
  bulk,
  children,
}: {
  testId: string;
  title: string;
  files: FileStatus[];
  open: boolean;
  onToggle(): void;
  onContextMenu(e: MouseEvent): void;
  bulk: { label: string; run(): void };
  children: ReactNode;
}) {
  return (
    <Box data-testid={testId}>
      <Box
        onClick={onToggle}
        onContextMenu={onContextMenu}
        sx={{
          display: 'flex',
          alignItems: 'center',
          height: 24,
          px: '4px',
          gap: '2px',
          cursor: 'pointer',
          userSelect: 'none',
          '&:hover': { bgcolor: 'action.hover' },
        }}
      >
        <ExpandMoreIcon
          sx={{ fontSize: 16, transform: open ? 'none' : 'rotate(-90deg)', transition: 'transform .15s' }}
        />
        <Typography sx={{ fontSize: 11, fontWeight: 600, flex: 1 }}>
          {title}
          <Box component="span" data-testid={`${testId}-count`} sx={{ ml: '6px', color: 'text.secondary' }}>
            {files.length}
          </Box>
        </Typography>
        {files.length > 0 && (
          <ButtonBase
            onClick={(e) => {
              e.stopPropagation();
              bulk.run();
            }}
            sx={{ fontSize: 11, px: '4px', borderRadius: '4px', color: 'primary.main' }}
          >
            {bulk.label}
          </ButtonBase>
        )}
      </Box>
      {/* Long lists fold at once; animating hundreds of pixels of virtual rows only costs frames. */}
      <Collapse in={open} timeout={isVirtual(files.length) ? 0 : 'auto'}>
        {children}
      </Collapse>
    </Box>
  );
}

// One commit in the history view: who made it and when, what it changed in figures, and its files, each of
// which opens into its patch below it. The patch comes from the Git store; one file's patch is open at a time.
import AccessTimeIcon from '@mui/icons-material/AccessTime';
import ArrowBackIcon from '@mui/icons-material/ArrowBack';
import ChevronRightIcon from '@mui/icons-material/ChevronRight';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import FileIcon from '@mui/icons-material/InsertDriveFileOutlined';
import { Box, Collapse, IconButton, Tooltip, Typography } from '@mui/material';
import { alpha, useTheme } from '@mui/material/styles';
import { memo, useMemo } from 'react';
import { useGitStore } from './gitStore';
import { Avatar, CommitChangeBar, historyViewSx, MONO_FONT, ShortIdChip } from './historyParts';
import { commitFileLook } from './historyLook';
import type { CommitDetail, CommitFile, DiffLine, FileDiff } from './records';
import { ADDED_COLOR, DELETED_COLOR, StatusLetter } from './statusLook';

const git = () => useGitStore.getState();

export interface CommitDetailViewProps {
  path: string;
  commitId: string;
  detail: CommitDetail;
  openFile: string | null;
  onOpenFile(path: string | null): void;
  onBack(): void;
}

const Counts = ({ additions, deletions, size }: { additions: number; deletions: number; size: number }) => (
  <>
    {additions > 0 && <Typography sx={{ fontSize: size, color: ADDED_COLOR, flexShrink: 0 }}>+{additions}</Typography>}
    {deletions > 0 && (
      <Typography sx={{ fontSize: size, color: DELETED_COLOR, flexShrink: 0 }}>-{deletions}</Typography>
    )}
  </>
);

export function CommitDetailView({ path, commitId, detail, openFile, onOpenFile, onBack }: CommitDetailViewProps) {
  const diffs = useGitStore((s) => s.commitDiffResults);
  const totals = useMemo(
    () =>
      detail.files.reduce((t, f) => ({ additions: t.additions + f.additions, deletions: t.deletions + f.deletions }), {
        additions: 0,
        deletions: 0,
      }),
    [detail],
  );
  const toggle = (file: CommitFile) => {
    // The patch on screen always belongs to the open file: the old one goes before the next one is asked for.
    useGitStore.setState({ commitDiffResults: [] });
    if (file.path === openFile) {
      onOpenFile(null);
      return;
    }
    onOpenFile(file.path);
    void git().fetchCommitDiff(path, commitId, file.path);
  };
  const line = { display: 'flex', alignItems: 'center', gap: '6px', px: '8px', flexShrink: 0, minWidth: 0 };

  return (
    <Box data-testid="git-commit-detail" sx={historyViewSx}>
      <Box sx={{ ...line, height: 30, gap: '4px', px: '4px' }}>
        <Tooltip title="返回列表">
          <IconButton size="small" aria-label="返回列表" onClick={onBack}>
            <ArrowBackIcon sx={{ fontSize: 16 }} />
          </IconButton>
        </Tooltip>
        <ShortIdChip id={detail.short_id} />
        <Typography noWrap title={detail.message} sx={{ fontSize: 12, fontWeight: 600, minWidth: 0 }}>
          {detail.message}
        </Typography>
      </Box>
      <Box sx={{ ...line, py: '4px' }}>
        <Avatar name={detail.author} size={20} />
        <Typography noWrap sx={{ fontSize: 12, minWidth: 0 }}>
          {detail.author}
        </Typography>
        <Typography noWrap sx={{ fontSize: 12, color: 'text.secondary', minWidth: 0 }}>
          {detail.email}
        </Typography>
        <AccessTimeIcon sx={{ fontSize: 14, color: 'text.secondary' }} />
        <Typography sx={{ fontSize: 12, color: 'text.secondary', flexShrink: 0 }}>{detail.date}</Typography>
      </Box>
      <Box data-testid="git-commit-stats" sx={{ ...line, pb: '4px', gap: '4px' }}>
        <FileIcon sx={{ fontSize: 14, color: 'text.secondary' }} />
        <Typography sx={{ fontSize: 12 }}>{detail.files.length} 个文件</Typography>
        <Counts {...totals} size={12} />
      </Box>
      <Box
        className="git-log-scroll"
        data-testid="git-commit-files"
        sx={{ flex: 1, minHeight: 0, overflowY: 'auto', borderTop: 1, borderColor: 'divider' }}
      >
        {detail.files.map((f, i) => {
          const open = f.path === openFile;
          return (
            <Box key={`${i}\0${f.path}`}>
              <CommitFileRow file={f} open={open} onToggle={toggle} />
              <Collapse in={open} unmountOnExit>
                <PatchView diffs={open ? diffs : []} />
              </Collapse>
            </Box>
          );
        })}
      </Box>
    </Box>
  );
}

const CommitFileRow = memo(function CommitFileRow({
  file,
  open,
  onToggle,
}: {
  file: CommitFile;
  open: boolean;
  onToggle(file: CommitFile): void;
}) {
  const look = commitFileLook(file.status);
  const Chevron = open ? ExpandMoreIcon : ChevronRightIcon;
  return (
    <Box
      data-testid="git-commit-file"
      data-path={file.path}
      aria-expanded={open}
      onClick={() => onToggle(file)}
      sx={{
        minHeight: 26,
        display: 'flex',
        alignItems: 'center',
        gap: '6px',
        px: '8px',
        cursor: 'pointer',
        userSelect: 'none',
        bgcolor: open ? 'action.selected' : 'transparent',
        '&:hover': { bgcolor: open ? 'action.selected' : 'action.hover' },
      }}
    >
      <Chevron sx={{ fontSize: 16, color: 'text.secondary', flexShrink: 0 }} />
      <StatusLetter look={look} />
      <Typography noWrap title={file.path} sx={{ fontSize: 12, minWidth: 0, flex: 1 }}>
        {file.path}
      </Typography>
      <CommitChangeBar additions={file.additions} deletions={file.deletions} />
      <Box
        data-testid="git-commit-file-counts"
        sx={{ display: 'flex', gap: '4px', minWidth: 48, justifyContent: 'flex-end' }}
      >
        <Counts additions={file.additions} deletions={file.deletions} size={11} />
      </Box>
    </Box>
  );
});

const LINE_LOOKS: Record<string, { background: string; color: string }> = {
  '+': { background: 'rgba(115,201,145,0.15)', color: ADDED_COLOR },
  '-': { background: 'rgba(244,71,71,0.15)', color: DELETED_COLOR },
};

// A line's text keeps its spaces; its line end is left to the row, which is a line already.
const withoutLineEnd = (text: string) => text.replace(/\r?\n$/, '');

function PatchView({ diffs }: { diffs: FileDiff[] }) {
  const theme = useTheme();
  return (
    <Box
      data-testid="git-patch"
      sx={{
        fontFamily: MONO_FONT,
        fontSize: 11,
        overflowX: 'auto',
        borderTop: 1,
        borderBottom: 1,
        borderColor: 'divider',
      }}
    >
      <Box sx={{ width: 'max-content', minWidth: '100%' }}>
        {diffs.map((d, i) =>
          d.hunks.map((h, j) => (
            <Box key={`${i}.${j}`} data-testid="git-hunk">
              <Box
                sx={{
                  px: '8px',
                  fontSize: 10,
                  lineHeight: '18px',
                  color: 'text.secondary',
                  bgcolor: alpha(theme.palette.primary.main, 0.08),
                }}
              >
                {h.header}
              </Box>
              {h.lines.map((l, k) => (
                <PatchLine key={k} line={l} />
              ))}
            </Box>
          )),
        )}
      </Box>
    </Box>
  );
}

function PatchLine({ line }: { line: DiffLine }) {
  const look = LINE_LOOKS[line.origin];
  const number = (n: number | null) => (
    <Box
      component="span"
      sx={{ width: 32, flexShrink: 0, textAlign: 'right', pr: '4px', color: 'text.secondary', userSelect: 'none' }}
    >
      {n ?? ''}
    </Box>
  );
  return (
    <Box
      data-testid="git-patch-line"
      data-origin={line.origin}
      sx={{ display: 'flex', minHeight: 16, alignItems: 'center', fontSize: 10, bgcolor: look?.background }}
    >
      {number(line.old_lineno)}
      {number(line.new_lineno)}
      <Box
        component="span"
        sx={{
          width: 14,
          flexShrink: 0,
          textAlign: 'center',
          color: look?.color ?? 'text.secondary',
          userSelect: 'none',
        }}
      >
        {line.origin}
      </Box>
      <Box component="span" data-testid="git-patch-text" sx={{ whiteSpace: 'pre', pr: '8px' }}>
        {withoutLineEnd(line.content)}
      </Box>
    </Box>
  );
}

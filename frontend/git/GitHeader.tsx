// The top of the Git panel: the alert of the last failed action, the toolbar, and the remote and branch chips
// with their menus. Deleting a remote or a branch from a menu acts at once, as the menus are small and the
// items plainly named.
import CallSplitIcon from '@mui/icons-material/CallSplit';
import CheckIcon from '@mui/icons-material/Check';
import CloseIcon from '@mui/icons-material/Close';
import CloudIcon from '@mui/icons-material/CloudOutlined';
import DeleteSweepIcon from '@mui/icons-material/DeleteSweepOutlined';
import DownloadIcon from '@mui/icons-material/Download';
import RefreshIcon from '@mui/icons-material/Refresh';
import UploadIcon from '@mui/icons-material/Upload';
import {
  Alert,
  Box,
  Chip,
  CircularProgress,
  Divider,
  IconButton,
  ListItemIcon,
  ListItemText,
  Menu,
  MenuItem,
  Tooltip,
} from '@mui/material';
import { useState, type ReactNode } from 'react';
import { useGitStore } from './gitStore';

const git = () => useGitStore.getState();

export function GitErrorAlert() {
  const error = useGitStore((s) => s.error);
  if (error === null) return null;
  return (
    <Alert
      severity="error"
      data-testid="git-error"
      onClose={() => git().setError(null)}
      sx={{ m: '4px', py: 0, fontSize: 12, wordBreak: 'break-word', '& .MuiAlert-message': { whiteSpace: 'pre-wrap' } }}
    >
      {error}
    </Alert>
  );
}

function ToolButton({
  label,
  icon,
  disabled,
  onClick,
}: {
  label: string;
  icon: ReactNode;
  disabled: boolean;
  onClick(): void;
}) {
  return (
    <Tooltip title={label}>
      {/* A disabled button gets no pointer events; the tooltip listens on its wrapper. */}
      <span>
        <IconButton aria-label={label} size="small" disabled={disabled} onClick={onClick}>
          {icon}
        </IconButton>
      </span>
    </Tooltip>
  );
}

export function GitToolbar({
  path,
  hasUnstaged,
  onDiscardAll,
}: {
  path: string;
  hasUnstaged: boolean;
  onDiscardAll(): void;
}) {
  const loading = useGitStore((s) => s.loading);
  const icon = { fontSize: 18 };
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', px: '4px', py: '2px', gap: '2px' }}>
      <ToolButton
        label="刷新"
        disabled={loading}
        icon={loading ? <CircularProgress size={16} data-testid="git-busy" /> : <RefreshIcon sx={icon} />}
        onClick={() => void git().refreshAll(path)}
      />
      {hasUnstaged && (
        <ToolButton
          label="放弃所有更改"
          disabled={loading}
          icon={<DeleteSweepIcon sx={icon} />}
          onClick={onDiscardAll}
        />
      )}
      <Box sx={{ flex: 1 }} />
      <ToolButton
        label="拉取"
        disabled={loading}
        icon={<DownloadIcon sx={icon} />}
        onClick={() => void git().pull(path, git().selectedRemote)}
      />
      <ToolButton
        label="推送"
        disabled={loading}
        icon={<UploadIcon sx={icon} />}
        onClick={() => void git().push(path, git().selectedRemote)}
      />
    </Box>
  );
}

const chipSx = { height: 22, fontSize: 12, maxWidth: '100%', '& .MuiChip-icon': { fontSize: 14 } };
const deleteSx = { p: '2px', ml: '4px', '& .MuiSvgIcon-root': { fontSize: 14 } };

export function RemoteChip({ path, onAddRemote }: { path: string; onAddRemote(): void }) {
  const remotes = useGitStore((s) => s.remotes);
  const selected = useGitStore((s) => s.selectedRemote);
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const close = () => setAnchor(null);
  return (
    <>
      <Chip
        data-testid="git-remote-chip"
        icon={<CloudIcon />}
        size="small"
        variant="outlined"
        sx={chipSx}
        onClick={(e) => setAnchor(e.currentTarget)}
        label={
          <>
            {selected || '无远程仓库'}
            {remotes.length > 0 && <span style={{ marginLeft: 4 }}>({remotes.length})</span>}
          </>
        }
      />
      <Menu anchorEl={anchor} open={anchor !== null} onClose={close}>
        <MenuItem
          dense
          onClick={() => {
            close();
            onAddRemote();
          }}
        >
          添加远程仓库
        </MenuItem>
        {remotes.length > 0 && <Divider />}
        {remotes.map((r) => (
          <MenuItem
            key={r.name}
            dense
            data-testid="git-remote-item"
            selected={r.name === selected}
            onClick={() => {
              git().setSelectedRemote(r.name);
              close();
            }}
          >
            <ListItemIcon sx={{ minWidth: 24 }}>
              {r.name === selected && <CheckIcon sx={{ fontSize: 16 }} />}
            </ListItemIcon>
            <ListItemText
              primary={r.name}
              secondary={r.url}
              slotProps={{
                primary: { sx: { fontSize: 13 } },
                secondary: { noWrap: true, title: r.url, sx: { fontSize: 11, maxWidth: 180 } },
              }}
            />
            <IconButton
              aria-label={`删除远程仓库 ${r.name}`}
              sx={deleteSx}
              onClick={(e) => {
                e.stopPropagation();
                void git().removeRemote(path, r.name);
              }}
            >
              <CloseIcon />
            </IconButton>
          </MenuItem>
        ))}
      </Menu>
    </>
  );
}

export function BranchChip({ path, onNewBranch }: { path: string; onNewBranch(): void }) {
  const repoInfo = useGitStore((s) => s.repoInfo);
  const branches = useGitStore((s) => s.branches);
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const close = () => setAnchor(null);
  const local = branches.filter((b) => !b.is_remote);
  const remote = branches.filter((b) => b.is_remote);
  const ahead = repoInfo?.ahead ?? 0;
  const behind = repoInfo?.behind ?? 0;
  return (
    <>
      <Chip
        data-testid="git-branch-chip"
        icon={<CallSplitIcon />}
        size="small"
        variant="outlined"
        sx={chipSx}
        onClick={(e) => setAnchor(e.currentTarget)}
        label={
          <>
            {repoInfo?.branch ?? 'HEAD'}
            {ahead > 0 && <span style={{ marginLeft: 4 }}>↑{ahead}</span>}
            {behind > 0 && <span style={{ marginLeft: 4 }}>↓{behind}</span>}
          </>
        }
      />
      <Menu anchorEl={anchor} open={anchor !== null} onClose={close}>
        <MenuItem
          dense
          onClick={() => {
            close();
            onNewBranch();
          }}
        >
          新建分支
        </MenuItem>
        <Divider />
        {local.map((b) => (
          <MenuItem
            key={b.name}
            dense
            data-testid="git-branch-item"
            selected={b.is_current}
            onClick={() => {
              close();
              if (!b.is_current) void git().checkoutBranch(path, b.name);
            }}
          >
            <ListItemIcon sx={{ minWidth: 24 }}>{b.is_current && <CheckIcon sx={{ fontSize: 16 }} />}</ListItemIcon>
            <ListItemText primary={b.name} slotProps={{ primary: { sx: { fontSize: 13 } } }} />
            {!b.is_current && (
              <IconButton
                aria-label={`删除分支 ${b.name}`}
                sx={deleteSx}
                onClick={(e) => {
                  e.stopPropagation();
                  void git().deleteBranch(path, b.name);
                }}
              >
                <CloseIcon />
              </IconButton>
            )}
          </MenuItem>
        ))}
        {remote.length > 0 && <Divider />}
        {remote.map((b) => (
          <MenuItem key={b.name} dense disabled data-testid="git-remote-branch-item">
            <ListItemIcon sx={{ minWidth: 24 }} />
            <ListItemText primary={b.name} slotProps={{ primary: { sx: { fontSize: 13 } } }} />
          </MenuItem>
        ))}
      </Menu>
    </>
  );
}

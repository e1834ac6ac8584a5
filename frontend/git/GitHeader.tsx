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
import { useState, type ReactElement, type ReactNode } from 'react';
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
const aside = (text: string) => <span style={{ marginLeft: 4 }}>{text}</span>;

// A chip that opens a menu whose first item opens a dialog; `children` are the rest of the menu.
function ChipMenu({
  testId,
  icon,
  label,
  first,
  children,
}: {
  testId: string;
  icon: ReactElement;
  label: ReactNode;
  first: { label: string; run(): void };
  children(close: () => void): ReactNode;
}) {
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const close = () => setAnchor(null);
  return (
    <>
      <Chip
        data-testid={testId}
        icon={icon}
        size="small"
        variant="outlined"
        sx={chipSx}
        onClick={(e) => setAnchor(e.currentTarget)}
        label={label}
      />
      <Menu anchorEl={anchor} open={anchor !== null} onClose={close}>
        <MenuItem
          dense
          onClick={() => {
            close();
            first.run();
          }}
        >
          {first.label}
        </MenuItem>
        {children(close)}
      </Menu>
    </>
  );
}

// One remote or branch: a check mark on the chosen one, its name (and a second line), and a delete button.
function ChoiceItem({
  testId,
  name,
  detail,
  chosen,
  disabled,
  onChoose,
  deleteLabel,
  onDelete,
}: {
  testId: string;
  name: string;
  detail?: string;
  chosen: boolean;
  disabled?: boolean;
  onChoose?(): void;
  deleteLabel?: string;
  onDelete?(): void;
}) {
  return (
    <MenuItem dense data-testid={testId} selected={chosen} disabled={disabled} onClick={onChoose}>
      <ListItemIcon sx={{ minWidth: 24 }}>{chosen && <CheckIcon sx={{ fontSize: 16 }} />}</ListItemIcon>
      <ListItemText
        primary={name}
        secondary={detail}
        slotProps={{
          primary: { sx: { fontSize: 13 } },
          secondary: { noWrap: true, title: detail, sx: { fontSize: 11, maxWidth: 180 } },
        }}
      />
      {onDelete && (
        <IconButton
          aria-label={deleteLabel}
          sx={deleteSx}
          onClick={(e) => {
            e.stopPropagation();
            onDelete();
          }}
        >
          <CloseIcon />
        </IconButton>
      )}
    </MenuItem>
  );
}

export function RemoteChip({ path, onAddRemote }: { path: string; onAddRemote(): void }) {
  const remotes = useGitStore((s) => s.remotes);
  const selected = useGitStore((s) => s.selectedRemote);
  return (
    <ChipMenu
      testId="git-remote-chip"
      icon={<CloudIcon />}
      label={
        <>
          {selected || '无远程仓库'}
          {remotes.length > 0 && aside(`(${remotes.length})`)}
        </>
      }
      first={{ label: '添加远程仓库', run: onAddRemote }}
    >
      {(close) => [
        remotes.length > 0 && <Divider key="--divider" />,
        ...remotes.map((r) => (
          <ChoiceItem
            key={r.name}
            testId="git-remote-item"
            name={r.name}
            detail={r.url}
            chosen={r.name === selected}
            onChoose={() => {
              git().setSelectedRemote(r.name);
              close();
            }}
            deleteLabel={`删除远程仓库 ${r.name}`}
            onDelete={() => void git().removeRemote(path, r.name)}
          />
        )),
      ]}
    </ChipMenu>
  );
}

export function BranchChip({ path, onNewBranch }: { path: string; onNewBranch(): void }) {
  const repoInfo = useGitStore((s) => s.repoInfo);
  const branches = useGitStore((s) => s.branches);
  const local = branches.filter((b) => !b.is_remote);
  const remote = branches.filter((b) => b.is_remote);
  const ahead = repoInfo?.ahead ?? 0;
  const behind = repoInfo?.behind ?? 0;
  return (
    <ChipMenu
      testId="git-branch-chip"
      icon={<CallSplitIcon />}
      label={
        <>
          {repoInfo?.branch ?? 'HEAD'}
          {ahead > 0 && aside(`↑${ahead}`)}
          {behind > 0 && aside(`↓${behind}`)}
        </>
      }
      first={{ label: '新建分支', run: onNewBranch }}
    >
      {(close) => [
        <Divider key="--local" />,
        ...local.map((b) => (
          <ChoiceItem
            key={b.name}
            testId="git-branch-item"
            name={b.name}
            chosen={b.is_current}
            onChoose={() => {
              close();
              if (!b.is_current) void git().checkoutBranch(path, b.name);
            }}
            deleteLabel={`删除分支 ${b.name}`}
            onDelete={b.is_current ? undefined : () => void git().deleteBranch(path, b.name)}
          />
        )),
        remote.length > 0 && <Divider key="--remote" />,
        // Remote-tracking branches are shown for orientation only.
        ...remote.map((b) => (
          <ChoiceItem key={b.name} testId="git-remote-branch-item" name={b.name} chosen={false} disabled />
        )),
      ]}
    </ChipMenu>
  );
}

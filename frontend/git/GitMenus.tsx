// The Git panel's right-click menus: one on a change record, one on an area of the change lists.
import AddIcon from '@mui/icons-material/Add';
import CompareArrowsIcon from '@mui/icons-material/CompareArrows';
import ContentCopyIcon from '@mui/icons-material/ContentCopy';
import DeleteSweepIcon from '@mui/icons-material/DeleteSweepOutlined';
import DownloadIcon from '@mui/icons-material/Download';
import HistoryIcon from '@mui/icons-material/History';
import OpenInNewIcon from '@mui/icons-material/OpenInNew';
import RefreshIcon from '@mui/icons-material/Refresh';
import RemoveIcon from '@mui/icons-material/Remove';
import UndoIcon from '@mui/icons-material/Undo';
import UploadIcon from '@mui/icons-material/Upload';
import { ContextMenu, type ContextMenuItem, type MenuPosition } from '../base/ContextMenu';
import type { FileStatus } from './gitStore';

// `inProject`: the record's file lies in the project folder, so the editor can open it.
export function fileMenuItems(file: FileStatus, inProject: boolean): ContextMenuItem[] {
  if (file.inexact_path) return [{ id: 'inexact', label: '文件名不是 UTF-8 编码，无法在此操作', disabled: true }];
  const items: ContextMenuItem[] = [{ id: 'diff', label: '查看差异', icon: <CompareArrowsIcon /> }];
  if (file.status !== 'deleted' && inProject)
    items.push({ id: 'open', label: '在编辑器中打开', icon: <OpenInNewIcon /> });
  items[items.length - 1].dividerAfter = true;
  if (file.staged) items.push({ id: 'unstage', label: '取消暂存', icon: <RemoveIcon /> });
  else {
    items.push({ id: 'stage', label: '暂存文件', icon: <AddIcon /> });
    items.push({ id: 'discard', label: '放弃更改', icon: <UndoIcon />, danger: true });
  }
  items[items.length - 1].dividerAfter = true;
  items.push({ id: 'copy-abs', label: '复制绝对路径', icon: <ContentCopyIcon /> });
  items.push({ id: 'copy-rel', label: '复制相对路径', icon: <ContentCopyIcon /> });
  return items;
}

export interface FileMenuProps {
  anchorPosition: MenuPosition | null;
  file: FileStatus | null;
  inProject: boolean;
  onClose(): void;
  onOpenDiff(file: FileStatus): void;
  onOpenFile(file: FileStatus): void;
  onStage(file: FileStatus): void;
  onUnstage(file: FileStatus): void;
  onDiscard(file: FileStatus): void;
  onCopyPath(file: FileStatus): void;
  onCopyRelPath(file: FileStatus): void;
}

export function FileMenu({ anchorPosition, file, inProject, onClose, ...actions }: FileMenuProps) {
  const byId: Record<string, (file: FileStatus) => void> = {
    diff: actions.onOpenDiff,
    open: actions.onOpenFile,
    stage: actions.onStage,
    unstage: actions.onUnstage,
    discard: actions.onDiscard,
    'copy-abs': actions.onCopyPath,
    'copy-rel': actions.onCopyRelPath,
  };
  return (
    <ContextMenu
      position={file ? anchorPosition : null}
      onClose={onClose}
      minWidth={180}
      items={file ? fileMenuItems(file, inProject) : []}
      onAction={(id) => file && byId[id]?.(file)}
    />
  );
}

export type ChangeArea = 'staged' | 'unstaged' | 'blank';

export function areaMenuItems(area: ChangeArea, stagedCount: number, unstagedCount: number): ContextMenuItem[] {
  const items: ContextMenuItem[] = [];
  if (area === 'staged' && stagedCount > 0)
    items.push({ id: 'unstage-all', label: '全部取消暂存', icon: <RemoveIcon /> });
  if (area === 'unstaged' && unstagedCount > 0) {
    items.push({ id: 'stage-all', label: '全部暂存', icon: <AddIcon /> });
    items.push({ id: 'discard-all', label: '放弃所有更改', icon: <DeleteSweepIcon />, danger: true });
  }
  // A menu never starts with a divider.
  if (items.length > 0) items[items.length - 1].dividerAfter = true;
  items.push(
    { id: 'refresh', label: '刷新', icon: <RefreshIcon /> },
    { id: 'pull', label: '拉取', icon: <DownloadIcon /> },
    { id: 'push', label: '推送', icon: <UploadIcon />, dividerAfter: true },
    { id: 'history', label: '查看提交历史', icon: <HistoryIcon /> },
  );
  return items;
}

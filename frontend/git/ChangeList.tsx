// One list of change records (staged or unstaged) and its rows. Rows are memoised and get handlers that are
// made once per record and kept, so a poll or a new selection redraws only the rows it touches; a list longer
// than the threshold draws only the rows near its visible part.
import { Box, IconButton, Typography } from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import RemoveIcon from '@mui/icons-material/Remove';
import UndoIcon from '@mui/icons-material/Undo';
import { memo, useEffect, useRef, type MouseEvent, type ReactNode } from 'react';
import { recordKey, type FileStatus } from './gitStore';
import { ADDED_COLOR, DELETED_COLOR, StatusLetter, statusLook } from './statusLook';
import { isVirtual, ROW_HEIGHT, scrollBoxHeight, useRowWindow } from './virtualWindow';

const BAR_BLOCKS = 5;

function ChangeBar({ additions, deletions }: { additions: number; deletions: number }) {
  const block = (color: string, i: number, side: string) => (
    <Box key={`${side}${i}`} sx={{ width: 3, height: 8, bgcolor: color, borderRadius: '1px' }} />
  );
  return (
    <Box title={`+${additions} -${deletions}`} sx={{ display: 'flex', gap: '1px', flexShrink: 0 }}>
      {Array.from({ length: Math.min(additions, BAR_BLOCKS) }, (_, i) => block(ADDED_COLOR, i, '+'))}
      {Array.from({ length: Math.min(deletions, BAR_BLOCKS) }, (_, i) => block(DELETED_COLOR, i, '-'))}
    </Box>
  );
}

function RowAction({ label, icon, onClick }: { label: string; icon: ReactNode; onClick(): void }) {
  return (
    <IconButton
      aria-label={label}
      title={label}
      size="small"
      sx={{ p: '1px' }}
      onClick={(e) => {
        e.stopPropagation();
        onClick();
      }}
    >
      {icon}
    </IconButton>
  );
}

export interface FileRowProps {
  file: FileStatus;
  selected: boolean;
  onStage(): void;
  onUnstage(): void;
  onDiscard(): void;
  onClick(): void;
  onContextMenu(e: MouseEvent): void;
}

export const FileRow = memo(function FileRow({
  file,
  selected,
  onStage,
  onUnstage,
  onDiscard,
  onClick,
  onContextMenu,
}: FileRowProps) {
  const slash = file.path.lastIndexOf('/');
  const look = statusLook(file.status);
  const small = { fontSize: 14 };
  return (
    <Box
      data-testid="git-file-row"
      data-path={file.path}
      data-staged={file.staged}
      aria-selected={selected}
      onClick={onClick}
      onContextMenu={onContextMenu}
      sx={{
        height: ROW_HEIGHT,
        minHeight: ROW_HEIGHT,
        display: 'flex',
        alignItems: 'center',
        gap: '4px',
        pl: '12px',
        pr: '8px',
        cursor: 'pointer',
        userSelect: 'none',
        bgcolor: selected ? 'action.selected' : 'transparent',
        '&:hover': { bgcolor: selected ? 'action.selected' : 'action.hover' },
        '&:hover .git-row-actions': { display: 'flex' },
      }}
    >
      <look.Icon sx={{ fontSize: 14, color: look.color, flexShrink: 0 }} />
      <Typography title={file.path} noWrap sx={{ fontSize: 13, minWidth: 0, flexShrink: 1 }}>
        {file.path.slice(slash + 1)}
      </Typography>
      <Typography noWrap sx={{ fontSize: 11, color: 'text.secondary', maxWidth: 100, minWidth: 0, flexShrink: 2 }}>
        {slash < 0 ? '' : file.path.slice(0, slash)}
      </Typography>
      <Box sx={{ flex: 1 }} />
      <Box className="git-row-actions" sx={{ display: 'none', gap: '2px' }}>
        {file.inexact_path ? null : file.staged ? (
          <RowAction label="取消暂存" icon={<RemoveIcon sx={small} />} onClick={onUnstage} />
        ) : (
          <>
            <RowAction label="放弃更改" icon={<UndoIcon sx={small} />} onClick={onDiscard} />
            <RowAction label="暂存" icon={<AddIcon sx={small} />} onClick={onStage} />
          </>
        )}
      </Box>
      {(file.additions > 0 || file.deletions > 0) && (
        <ChangeBar additions={file.additions} deletions={file.deletions} />
      )}
      <StatusLetter look={look} />
    </Box>
  );
});

export interface ChangeListProps {
  files: FileStatus[];
  selectedFile: string | null;
  onFileClick(file: FileStatus): void;
  onStage(file: FileStatus): void;
  onUnstage(file: FileStatus): void;
  onDiscard(file: FileStatus): void;
  onContextMenu(e: MouseEvent, file: FileStatus): void;
}

type RowHandlers = Omit<FileRowProps, 'file' | 'selected'>;

// Handlers per record, made on first use and kept until the list's own handlers change; a record's handlers
// always act on its latest version.
function useRowHandlers({ files, onFileClick, onStage, onUnstage, onDiscard, onContextMenu }: ChangeListProps) {
  const owners = [onFileClick, onStage, onUnstage, onDiscard, onContextMenu];
  const cache = useRef<{ owners: unknown[]; rows: Map<string, { file: FileStatus; handlers: RowHandlers }> }>(null);
  if (!cache.current || cache.current.owners.some((h, i) => h !== owners[i])) {
    cache.current = { owners, rows: new Map() };
  }
  const rows = cache.current.rows;
  useEffect(() => {
    const listed = new Set(files.map(recordKey));
    for (const key of rows.keys()) if (!listed.has(key)) rows.delete(key);
  }, [files, rows]);
  return (file: FileStatus): RowHandlers => {
    const key = recordKey(file);
    const known = rows.get(key);
    if (known) {
      known.file = file;
      return known.handlers;
    }
    const entry = { file, handlers: {} as RowHandlers };
    entry.handlers = {
      onStage: () => onStage(entry.file),
      onUnstage: () => onUnstage(entry.file),
      onDiscard: () => onDiscard(entry.file),
      onClick: () => onFileClick(entry.file),
      onContextMenu: (e) => onContextMenu(e, entry.file),
    };
    rows.set(key, entry);
    return entry.handlers;
  };
}

export function ChangeList(props: ChangeListProps) {
  const handlersFor = useRowHandlers(props);
  const row = (file: FileStatus) => (
    <FileRow key={recordKey(file)} file={file} selected={file.path === props.selectedFile} {...handlersFor(file)} />
  );
  if (isVirtual(props.files.length)) return <VirtualRows files={props.files} row={row} />;
  return <>{props.files.map(row)}</>;
}

function VirtualRows({ files, row }: { files: FileStatus[]; row(file: FileStatus): ReactNode }) {
  const count = files.length;
  const { box, shown, onScroll } = useRowWindow(count);

  return (
    <Box
      ref={box}
      data-testid="git-virtual-list"
      onScroll={onScroll}
      sx={{ height: scrollBoxHeight(count), overflowY: 'auto', position: 'relative' }}
    >
      {/* Inline, since a style rule per scroll position would restyle the whole page on every scroll. */}
      <div style={{ height: count * ROW_HEIGHT, position: 'relative' }}>
        <div style={{ position: 'absolute', top: shown.start * ROW_HEIGHT, left: 0, right: 0 }}>
          {files.slice(shown.start, shown.end).map(row)}
        </div>
      </div>
    </Box>
  );
}

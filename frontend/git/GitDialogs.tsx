// The Git panel's three dialogs. Each stays mounted while the panel does, so a cancelled dialog keeps what was
// typed into it; a confirmed one starts its action and closes at once, and a failure shows in the panel's alert.
import { Button, Dialog, DialogActions, DialogContent, DialogContentText, DialogTitle, TextField } from '@mui/material';
import { useState, type KeyboardEvent } from 'react';
import { DEFAULT_REMOTE } from './gitStore';

const onEnter = (action: () => void) => (e: KeyboardEvent) => {
  if (e.key !== 'Enter' || e.nativeEvent.isComposing) return;
  e.preventDefault();
  action();
};

export function NewBranchDialog({
  open,
  onClose,
  onCreate,
}: {
  open: boolean;
  onClose(): void;
  onCreate(name: string): void;
}) {
  const [name, setName] = useState('');
  const create = () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    onCreate(trimmed);
    setName('');
    onClose();
  };
  return (
    <Dialog open={open} onClose={onClose} fullWidth maxWidth="xs">
      <DialogTitle>新建分支</DialogTitle>
      <DialogContent>
        <TextField
          autoFocus
          fullWidth
          size="small"
          margin="dense"
          placeholder="分支名称"
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={onEnter(create)}
        />
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>取消</Button>
        <Button variant="contained" disabled={!name.trim()} onClick={create}>
          创建
        </Button>
      </DialogActions>
    </Dialog>
  );
}

export const DISCARD_ALL_WARNING = '确定要放弃工作区中的所有更改吗？此操作不可撤销，未跟踪的文件也将被删除。';

export function DiscardAllDialog({ open, onClose, onConfirm }: { open: boolean; onClose(): void; onConfirm(): void }) {
  return (
    <Dialog open={open} onClose={onClose}>
      <DialogTitle>放弃所有更改</DialogTitle>
      <DialogContent>
        <DialogContentText>{DISCARD_ALL_WARNING}</DialogContentText>
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>取消</Button>
        <Button
          color="error"
          variant="contained"
          onClick={() => {
            onClose();
            onConfirm();
          }}
        >
          放弃所有更改
        </Button>
      </DialogActions>
    </Dialog>
  );
}

export function AddRemoteDialog({
  open,
  onClose,
  onAdd,
}: {
  open: boolean;
  onClose(): void;
  onAdd(name: string, url: string): void;
}) {
  const [name, setName] = useState(DEFAULT_REMOTE);
  const [url, setUrl] = useState('');
  const ready = name.trim() !== '' && url.trim() !== '';
  const add = () => {
    if (!ready) return;
    onAdd(name.trim(), url.trim());
    setName(DEFAULT_REMOTE);
    setUrl('');
    onClose();
  };
  return (
    <Dialog open={open} onClose={onClose} fullWidth maxWidth="xs">
      <DialogTitle>添加远程仓库</DialogTitle>
      <DialogContent>
        <TextField
          fullWidth
          size="small"
          margin="dense"
          label="名称"
          placeholder={DEFAULT_REMOTE}
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
        <TextField
          autoFocus
          fullWidth
          size="small"
          margin="dense"
          label="URL"
          placeholder="https://gitee.com/用户名/仓库名.git"
          value={url}
          onChange={(e) => setUrl(e.target.value)}
          onKeyDown={onEnter(add)}
        />
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>取消</Button>
        <Button variant="contained" disabled={!ready} onClick={add}>
          添加
        </Button>
      </DialogActions>
    </Dialog>
  );
}

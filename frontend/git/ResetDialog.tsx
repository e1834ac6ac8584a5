// The confirmation before the current branch is reset to an earlier commit. It names the commit and what the
// chosen kind of reset keeps, and closes once the reset has run, whatever its outcome (a failure shows in the
// Git panel's alert).
import { Box, Button, Dialog, DialogActions, DialogContent, DialogTitle, Typography } from '@mui/material';
import { alpha, useTheme } from '@mui/material/styles';
import { useRef, useState } from 'react';
import { MONO_FONT } from './historyParts';

export type ResetMode = 'soft' | 'mixed' | 'hard';

export const RESET_MODES: readonly ResetMode[] = ['soft', 'mixed', 'hard'];

export const RESET_EXPLANATIONS: Record<ResetMode, string> = {
  soft: 'Soft：保留工作区和暂存区的更改。',
  mixed: 'Mixed：保留工作区更改，清除暂存区。',
  hard: 'Hard：丢弃所有更改，工作区和暂存区都将被重置。此操作不可撤销！',
};

export interface ResetRequest {
  id: string;
  shortId: string;
  message: string;
  mode: ResetMode;
}

export function ResetDialog({
  request,
  onClose,
  onConfirm,
}: {
  request: ResetRequest | null;
  onClose(): void;
  onConfirm(request: ResetRequest): Promise<void>;
}) {
  const theme = useTheme();
  const [running, setRunning] = useState(false);
  // The closing dialog fades out still showing what it asked.
  const last = useRef(request);
  if (request) last.current = request;
  const shown = last.current;
  if (!shown) return null;
  const confirm = async () => {
    if (!request || running) return;
    setRunning(true);
    try {
      await onConfirm(request);
    } finally {
      setRunning(false);
      onClose();
    }
  };
  return (
    <Dialog open={request !== null} onClose={running ? undefined : onClose} maxWidth="xs" fullWidth>
      <DialogTitle sx={{ fontSize: '1rem' }}>{`确认重置 (${shown.mode})`}</DialogTitle>
      <DialogContent sx={{ display: 'flex', flexDirection: 'column', gap: '8px' }}>
        <Typography sx={{ fontSize: 13 }}>将 HEAD 重置到提交：</Typography>
        <Box
          sx={{
            p: '8px',
            borderRadius: '4px',
            bgcolor: alpha(theme.palette.primary.main, 0.08),
            display: 'flex',
            flexDirection: 'column',
            gap: '2px',
          }}
        >
          <Typography sx={{ fontFamily: MONO_FONT, fontSize: 12, color: 'primary.main' }}>{shown.shortId}</Typography>
          <Typography sx={{ fontSize: 13, whiteSpace: 'pre-wrap', wordBreak: 'break-word' }}>
            {shown.message}
          </Typography>
        </Box>
        <Typography sx={{ fontSize: 13, color: shown.mode === 'hard' ? 'error.main' : 'text.secondary' }}>
          {RESET_EXPLANATIONS[shown.mode]}
        </Typography>
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose} disabled={running}>
          取消
        </Button>
        <Button
          variant="contained"
          color={shown.mode === 'hard' ? 'error' : 'primary'}
          disabled={running}
          onClick={() => void confirm()}
        >
          确认重置
        </Button>
      </DialogActions>
    </Dialog>
  );
}

import CheckIcon from '@mui/icons-material/Check';
import CloseIcon from '@mui/icons-material/Close';
import { Box, IconButton, TextField, Tooltip } from '@mui/material';
import { useState, type KeyboardEvent } from 'react';
import { COMBO_JOINER, comboOf, heldModifiers } from '../base/keyCombo';

// Shown while only modifiers are held: what is held so far, and that a key is still to come.
export const pendingComboText = (held: string[]): string => [...held, '...'].join(COMBO_JOINER);

// Records one key combination for a row. A press that completes a combination stores it and closes the
// recorder; "确认" stores what the field shows. Only "确认", "取消" or a complete press close it.
export function KeyComboRecorder(props: { keys: string; onStore(keys: string): void; onCancel(): void }) {
  const [recorded, setRecorded] = useState<string | null>(null);
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    // Every key belongs to the recorder: Tab does not move the focus, Esc closes nothing, and no page key acts.
    e.preventDefault();
    e.stopPropagation();
    const combo = comboOf(e);
    if (combo === null) {
      setRecorded(pendingComboText(heldModifiers(e)));
      return;
    }
    setRecorded(combo);
    props.onStore(combo);
  };
  const shown = recorded ?? props.keys;
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', gap: '4px' }}>
      <TextField
        size="small"
        autoFocus
        value={shown}
        placeholder="按下快捷键组合..."
        onKeyDown={onKeyDown}
        slotProps={{
          htmlInput: {
            readOnly: true,
            'aria-label': '快捷键录入',
            // The page's key handler leaves every key here to the recorder.
            'data-key-scope': 'own',
            style: { textAlign: 'center', fontFamily: 'monospace', fontSize: '0.8125rem' },
          },
        }}
        sx={{
          width: 200,
          '& .MuiOutlinedInput-notchedOutline, & .MuiOutlinedInput-root:hover .MuiOutlinedInput-notchedOutline': {
            borderColor: 'primary.main',
          },
        }}
      />
      <Tooltip title="确认">
        <IconButton size="small" color="primary" aria-label="确认快捷键" onClick={() => props.onStore(shown)}>
          <CheckIcon fontSize="small" />
        </IconButton>
      </Tooltip>
      <Tooltip title="取消">
        <IconButton size="small" aria-label="取消编辑" onClick={props.onCancel}>
          <CloseIcon fontSize="small" />
        </IconButton>
      </Tooltip>
    </Box>
  );
}

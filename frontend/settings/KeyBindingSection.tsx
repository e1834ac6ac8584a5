import EditIcon from '@mui/icons-material/EditOutlined';
import RestartAltIcon from '@mui/icons-material/RestartAlt';
import { Box, ButtonBase, Divider, IconButton, Paper, TextField, Tooltip, Typography } from '@mui/material';
import { alpha } from '@mui/material/styles';
import { Fragment, useState } from 'react';
import { useLayoutStore, type KeyBinding } from '../base/layoutStore';
import { Column, HintBox } from './controls';
import { KeyComboRecorder } from './KeyComboRecorder';

const HINT =
  '提示：修改后的快捷键会自动保存。如果出现冲突，最后修改的绑定会覆盖之前的设置。 点击快捷键文字或编辑图标即可开始录入新的组合键。';

export const isModified = (b: KeyBinding): boolean => b.keys !== b.defaultKeys;

// Rows whose label, keys or action contains the search text, ignoring case; an empty search keeps every row.
export function filterBindings(bindings: KeyBinding[], search: string): KeyBinding[] {
  const needle = search.toLowerCase();
  return bindings.filter((b) =>
    [b.label, b.keys, b.action].some((text) => String(text).toLowerCase().includes(needle)),
  );
}

function KeyChip({ keys, onClick }: { keys: string; onClick(): void }) {
  return (
    <ButtonBase
      onClick={onClick}
      data-testid="key-chip"
      sx={(theme) => ({
        px: '8px',
        py: '2px',
        borderRadius: '4px',
        border: 1,
        borderColor: 'transparent',
        bgcolor: alpha(theme.palette.primary.main, 0.1),
        fontFamily: 'monospace',
        fontSize: '0.8125rem',
        '&:hover': { borderColor: 'primary.main' },
      })}
    >
      {keys}
    </ButtonBase>
  );
}

// The key-binding table: search, record a new combination for a row, and put rows back to their defaults.
// The table is a stored preference; conflicts are allowed and not looked for.
export function KeyBindingSection() {
  const bindings = useLayoutStore((s) => s.keyBindings);
  const updateKeyBinding = useLayoutStore((s) => s.updateKeyBinding);
  const resetKeyBinding = useLayoutStore((s) => s.resetKeyBinding);
  const resetAllKeyBindings = useLayoutStore((s) => s.resetAllKeyBindings);
  const [search, setSearch] = useState('');
  const [recording, setRecording] = useState<string | null>(null);
  const rows = filterBindings(bindings, search);
  const anyModified = bindings.some(isModified);

  const resetRow = (action: string) => {
    resetKeyBinding(action);
    setRecording(null);
  };

  return (
    <Column gap={8}>
      <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', maxWidth: 600 }}>
        <Typography variant="h6" sx={{ fontWeight: 600 }}>
          快捷键
        </Typography>
        {anyModified && (
          <Tooltip title="重置所有快捷键为默认值">
            <Paper
              variant="outlined"
              component={ButtonBase}
              onClick={() => {
                resetAllKeyBindings();
                setRecording(null);
              }}
              sx={{
                display: 'flex',
                alignItems: 'center',
                gap: '4px',
                p: '4px 10px',
                '&:hover': { borderColor: 'warning.main' },
              }}
            >
              <RestartAltIcon fontSize="small" sx={{ color: 'warning.main' }} />
              <Typography variant="caption" component="span">
                重置全部
              </Typography>
            </Paper>
          </Tooltip>
        )}
      </Box>
      <Typography variant="body2" color="textSecondary">
        点击快捷键进行编辑，按下新的组合键即可绑定。
      </Typography>
      <TextField
        size="small"
        placeholder="搜索快捷键或操作..."
        value={search}
        onChange={(e) => setSearch(e.target.value)}
        sx={{ maxWidth: 400 }}
        fullWidth
      />
      <Paper variant="outlined" sx={{ maxWidth: 600 }} data-testid="key-binding-list">
        {rows.length === 0 && (
          <Typography variant="body2" color="textSecondary" sx={{ p: '16px', textAlign: 'center' }}>
            没有找到匹配的快捷键
          </Typography>
        )}
        {rows.map((b, i) => {
          const modified = isModified(b);
          const open = recording === b.action;
          return (
            <Fragment key={b.action}>
              {i > 0 && <Divider />}
              <Box
                data-testid={`key-row-${b.action}`}
                sx={(theme) => ({
                  display: 'flex',
                  alignItems: 'center',
                  justifyContent: 'space-between',
                  gap: '8px',
                  px: '12px',
                  py: '6px',
                  minHeight: 44,
                  bgcolor: open ? alpha(theme.palette.primary.main, 0.08) : undefined,
                })}
              >
                <Typography variant="body2">
                  {b.label}
                  {modified && (
                    <Typography
                      component="span"
                      variant="caption"
                      sx={{ color: 'warning.main', fontWeight: 600, ml: '6px' }}
                    >
                      (已修改)
                    </Typography>
                  )}
                </Typography>
                {open ? (
                  <KeyComboRecorder
                    keys={b.keys}
                    onStore={(keys) => {
                      updateKeyBinding(b.action, keys);
                      setRecording(null);
                    }}
                    onCancel={() => setRecording(null)}
                  />
                ) : (
                  <Box sx={{ display: 'flex', alignItems: 'center', gap: '4px' }}>
                    <KeyChip keys={b.keys} onClick={() => setRecording(b.action)} />
                    <Tooltip title="编辑">
                      <IconButton
                        size="small"
                        aria-label={`编辑 ${b.label} 快捷键`}
                        onClick={() => setRecording(b.action)}
                      >
                        <EditIcon fontSize="small" />
                      </IconButton>
                    </Tooltip>
                    {modified && (
                      <Tooltip title="恢复默认">
                        <IconButton
                          size="small"
                          aria-label={`重置 ${b.label} 快捷键`}
                          onClick={() => resetRow(b.action)}
                          sx={{ color: 'warning.main' }}
                        >
                          <RestartAltIcon fontSize="small" />
                        </IconButton>
                      </Tooltip>
                    )}
                  </Box>
                )}
              </Box>
            </Fragment>
          );
        })}
      </Paper>
      <HintBox>{HINT}</HintBox>
    </Column>
  );
}

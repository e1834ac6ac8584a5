// The bottom panel's terminal tab: one view per terminal, the shown one beside a vertical list of tabs with
// their close buttons and a button for a new terminal. All views stay mounted, so hidden ones keep reading.
import AddIcon from '@mui/icons-material/Add';
import CloseIcon from '@mui/icons-material/Close';
import { Box, IconButton, Tab, Tabs, Tooltip, Typography } from '@mui/material';
import { useTerminalStore } from './terminalStore';
import { TerminalView } from './TerminalView';

function NewTerminalButton({ size }: { size: number }) {
  const createTerminal = useTerminalStore((s) => s.createTerminal);
  return (
    <Tooltip title="新建终端">
      <IconButton size="small" aria-label="新建终端" onClick={() => void createTerminal()}>
        <AddIcon sx={{ fontSize: size }} />
      </IconButton>
    </Tooltip>
  );
}

export function TerminalPanel() {
  const terminals = useTerminalStore((s) => s.terminals);
  const activeId = useTerminalStore((s) => s.activeTerminalId);
  const setActive = useTerminalStore((s) => s.setActiveTerminal);
  const closeTerminal = useTerminalStore((s) => s.closeTerminal);

  if (terminals.length === 0) {
    return (
      <Box
        className="terminal-output"
        data-testid="terminal-panel"
        sx={{
          height: '100%',
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        <Typography variant="body2" sx={{ color: 'text.secondary', fontSize: '0.8rem' }}>
          暂无终端
        </Typography>
        <NewTerminalButton size={20} />
      </Box>
    );
  }
  return (
    <Box
      className="terminal-output"
      data-testid="terminal-panel"
      sx={{ height: '100%', display: 'flex', minHeight: 0 }}
    >
      <Box sx={{ flex: 1, minWidth: 0, display: 'flex' }}>
        {terminals.map((t) => (
          <TerminalView key={t.id} terminalId={t.id} visible={t.id === activeId} />
        ))}
      </Box>
      <Box
        sx={{
          minWidth: 120,
          maxWidth: 160,
          borderLeft: 1,
          borderColor: 'divider',
          display: 'flex',
          flexDirection: 'column',
          minHeight: 0,
        }}
      >
        <Tabs
          orientation="vertical"
          variant="scrollable"
          value={activeId ?? false}
          onChange={(_e, id: string) => setActive(id)}
          sx={{
            flex: '0 1 auto',
            minHeight: 0,
            '& .MuiTabs-indicator': { left: 0, right: 'auto' },
            '& .MuiTab-root': {
              minHeight: 32,
              py: '4px',
              px: '8px',
              fontSize: '0.75rem',
              textTransform: 'none',
              alignItems: 'stretch',
            },
          }}
        >
          {terminals.map((t) => (
            <Tab
              key={t.id}
              value={t.id}
              label={
                <Box sx={{ display: 'flex', alignItems: 'center', gap: '4px', width: '100%' }}>
                  <Box
                    component="span"
                    data-testid="terminal-tab-title"
                    sx={{
                      flex: 1,
                      minWidth: 0,
                      textAlign: 'start',
                      whiteSpace: 'nowrap',
                      overflow: 'hidden',
                      textOverflow: 'ellipsis',
                      opacity: t.exited ? 0.5 : 1,
                    }}
                  >
                    {t.title}
                  </Box>
                  <CloseIcon
                    role="button"
                    aria-label={`关闭 ${t.title}`}
                    onClick={(e) => {
                      e.stopPropagation();
                      void closeTerminal(t.id);
                    }}
                    sx={{ fontSize: 14, opacity: 0.6, '&:hover': { opacity: 1 } }}
                  />
                </Box>
              }
            />
          ))}
        </Tabs>
        <Box sx={{ display: 'flex', justifyContent: 'center' }}>
          <NewTerminalButton size={16} />
        </Box>
      </Box>
    </Box>
  );
}

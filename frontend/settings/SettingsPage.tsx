import ArrowBackIcon from '@mui/icons-material/ArrowBack';
import { Box, IconButton, List, ListItemButton, ListItemIcon, ListItemText, Tooltip, Typography } from '@mui/material';
import { useState } from 'react';
import { DRAG_REGION_ATTR } from '../base/dragRegion';
import { useLayoutStore } from '../base/layoutStore';
import { WindowControls } from '../base/WindowControls';
import { settingsSections } from './sections';

// Room the three window buttons take at the strip's right end, kept free of the drag region.
const WINDOW_BUTTONS_WIDTH = 3 * 46;

// The page of every preference: a header with the way back, the section list and the chosen section. The page
// keeps nothing of its own: each section writes its store at once, and the chosen section starts over at the
// first one whenever the page opens.
export function SettingsPage() {
  const setCurrentPage = useLayoutStore((s) => s.setCurrentPage);
  const [selected, setSelected] = useState(settingsSections[0].id);
  const entry = settingsSections.find((s) => s.id === selected) ?? settingsSections[0];
  const { Section } = entry;
  return (
    <Box
      data-testid="settings-page"
      sx={{
        position: 'relative',
        display: 'flex',
        flexDirection: 'column',
        width: '100%',
        height: '100%',
        bgcolor: 'background.default',
        color: 'text.primary',
      }}
    >
      <WindowControls absolute />
      <Box
        sx={{
          position: 'relative',
          height: 48,
          flexShrink: 0,
          bgcolor: 'background.paper',
          borderBottom: 1,
          borderColor: 'divider',
        }}
      >
        <Box
          {...{ [DRAG_REGION_ATTR]: '' }}
          sx={{
            position: 'absolute',
            inset: 0,
            right: WINDOW_BUTTONS_WIDTH,
            display: 'flex',
            alignItems: 'center',
            gap: '8px',
            px: '8px',
          }}
        >
          <Tooltip title="返回">
            <IconButton aria-label="返回" onClick={() => setCurrentPage('editor')}>
              <ArrowBackIcon fontSize="small" />
            </IconButton>
          </Tooltip>
          <Typography variant="subtitle1" sx={{ fontWeight: 600 }}>
            设置
          </Typography>
        </Box>
      </Box>
      <Box sx={{ display: 'flex', flex: 1, minHeight: 0 }}>
        <Box
          component="nav"
          aria-label="设置分区"
          sx={{
            width: 220,
            flexShrink: 0,
            bgcolor: 'background.paper',
            borderRight: 1,
            borderColor: 'divider',
            overflowY: 'auto',
          }}
        >
          <List dense>
            {settingsSections.map((s) => (
              <ListItemButton
                key={s.id}
                selected={s.id === entry.id}
                onClick={() => setSelected(s.id)}
                data-testid={`settings-nav-${s.id}`}
              >
                <ListItemIcon sx={{ minWidth: 36 }}>{s.icon}</ListItemIcon>
                <ListItemText primary={s.label} slotProps={{ primary: { sx: { fontSize: '0.875rem' } } }} />
              </ListItemButton>
            ))}
          </List>
        </Box>
        <Box sx={{ flex: 1, minWidth: 0, overflowY: 'auto', p: '16px' }} data-testid={`settings-section-${entry.id}`}>
          <Section key={entry.id} />
        </Box>
      </Box>
    </Box>
  );
}

import ArrowBackIcon from '@mui/icons-material/ArrowBack';
import { Box, Button, Divider, Typography } from '@mui/material';
import { useLayoutStore } from '../base/layoutStore';
import { WindowControls } from '../base/WindowControls';
import { NotificationSection } from './NotificationSection';

// The settings page frame; further sections arrive with their own features.
export function SettingsPage() {
  const setCurrentPage = useLayoutStore((s) => s.setCurrentPage);
  return (
    <Box
      sx={{
        position: 'relative',
        width: '100%',
        height: '100%',
        bgcolor: 'background.default',
        color: 'text.primary',
        p: '24px',
        overflow: 'auto',
      }}
    >
      <WindowControls absolute />
      <Button startIcon={<ArrowBackIcon />} onClick={() => setCurrentPage('editor')}>
        返回
      </Button>
      <Typography variant="h5" sx={{ mt: '16px', mb: '8px' }}>
        设置
      </Typography>
      <Divider sx={{ mb: '12px' }} />
      <Typography variant="subtitle1" sx={{ mb: '12px' }}>
        通知
      </Typography>
      <NotificationSection />
    </Box>
  );
}

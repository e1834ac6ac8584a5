import { Box, Button, Typography } from '@mui/material';
import { useLayoutStore } from '../shell/layoutStore';

// The settings page frame; its sections arrive with their own features.
export function SettingsPage() {
  const setCurrentPage = useLayoutStore((s) => s.setCurrentPage);
  return (
    <Box sx={{ width: '100%', height: '100%', bgcolor: 'background.default', color: 'text.primary', p: '24px' }}>
      <Button onClick={() => setCurrentPage('editor')}>返回</Button>
      <Typography variant="h5" sx={{ mt: '16px' }}>
        设置
      </Typography>
    </Box>
  );
}

import { Box, Button, Typography } from '@mui/material';
import { useLayoutStore } from '../base/layoutStore';

// The help page frame; its documentation arrives with its own feature.
export function DocsPage() {
  const setCurrentPage = useLayoutStore((s) => s.setCurrentPage);
  return (
    <Box sx={{ width: '100%', height: '100%', bgcolor: 'background.default', color: 'text.primary', p: '24px' }}>
      <Button onClick={() => setCurrentPage('welcome')}>返回</Button>
      <Typography variant="h5" sx={{ mt: '16px' }}>
        文档
      </Typography>
    </Box>
  );
}

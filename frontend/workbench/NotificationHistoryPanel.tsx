import ClearAllIcon from '@mui/icons-material/ClearAll';
import { Box, IconButton, Tooltip, Typography } from '@mui/material';
import { TypeIcon } from '../base/notificationLook';
import { clockTime, useNotificationStore } from '../base/notificationStore';

export function NotificationHistoryPanel() {
  const history = useNotificationStore((s) => s.history);
  const clearHistory = useNotificationStore((s) => s.clearHistory);
  if (history.length === 0) {
    return <Typography sx={{ p: '8px', color: 'text.secondary', fontSize: '0.8125rem' }}>暂无通知</Typography>;
  }
  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', height: '100%' }}>
      <Box sx={{ py: '2px', px: '6px', display: 'flex', justifyContent: 'flex-end' }}>
        <Tooltip title="清空通知记录">
          <IconButton size="small" aria-label="清空通知记录" onClick={clearHistory}>
            <ClearAllIcon sx={{ fontSize: 16 }} />
          </IconButton>
        </Tooltip>
      </Box>
      <Box sx={{ flex: 1, overflow: 'auto' }} data-testid="notification-history">
        {[...history].reverse().map((n) => (
          <Box
            key={n.id}
            data-testid="history-entry"
            sx={{
              display: 'flex',
              gap: '6px',
              py: '4px',
              px: '6px',
              borderBottom: 1,
              borderColor: 'divider',
              '&:hover': { bgcolor: 'action.hover' },
            }}
          >
            <TypeIcon type={n.type} size={16} />
            <Box sx={{ minWidth: 0 }}>
              <Typography sx={{ fontSize: '0.8125rem', fontWeight: 500, lineHeight: 1.3 }}>{n.title}</Typography>
              {n.message && (
                <Typography variant="caption" component="div" sx={{ color: 'text.secondary', lineHeight: 1.3 }}>
                  {n.message}
                </Typography>
              )}
              <Typography variant="caption" sx={{ fontSize: '0.65rem', color: 'text.disabled' }}>
                {clockTime(n.createdAt)}
              </Typography>
            </Box>
          </Box>
        ))}
      </Box>
    </Box>
  );
}

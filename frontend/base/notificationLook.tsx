import CheckCircleOutlineIcon from '@mui/icons-material/CheckCircleOutlineOutlined';
import ErrorOutlineIcon from '@mui/icons-material/ErrorOutlineOutlined';
import InfoOutlinedIcon from '@mui/icons-material/InfoOutlined';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import type { NotificationType } from './notificationStore';

export const TYPE_COLORS: Record<NotificationType, string> = {
  info: '#2196f3',
  success: '#4caf50',
  warning: '#ff9800',
  error: '#f44336',
};

export function TypeIcon({ type, size }: { type: NotificationType; size: number }) {
  const sx = { fontSize: size, color: TYPE_COLORS[type] ?? TYPE_COLORS.info, flexShrink: 0 };
  switch (type) {
    case 'success':
      return <CheckCircleOutlineIcon sx={sx} />;
    case 'warning':
      return <WarningAmberIcon sx={sx} />;
    case 'error':
      return <ErrorOutlineIcon sx={sx} />;
    default:
      return <InfoOutlinedIcon sx={sx} />;
  }
}

import CloseIcon from '@mui/icons-material/Close';
import { Box, IconButton, Typography } from '@mui/material';
import { useTheme } from '@mui/material/styles';
import { useEffect, useRef, useState } from 'react';
import { TYPE_COLORS, TypeIcon } from '../base/notificationLook';
import { stackPlacement, useNotificationStore, type AppNotification } from '../base/notificationStore';

export function NotificationToast({ notif, onDismiss }: { notif: AppNotification; onDismiss(): void }) {
  const dark = useTheme().palette.mode === 'dark';
  const [shown, setShown] = useState(false);
  const [remaining, setRemaining] = useState(() => remainingPercent(notif));
  const closing = useRef(false);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setShown(true));
    return () => cancelAnimationFrame(frame);
  }, []);
  useEffect(() => {
    if (notif.duration <= 0) return;
    let frame = 0;
    const tick = () => {
      const left = remainingPercent(notif);
      setRemaining(left);
      if (left > 0) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [notif]);
  const close = () => {
    if (closing.current) return;
    closing.current = true;
    setShown(false);
    setTimeout(onDismiss, 200);
  };
  return (
    <Box
      role="alert"
      data-type={notif.type}
      sx={{
        position: 'relative',
        width: 320,
        borderRadius: '8px',
        border: 1,
        borderColor: 'divider',
        overflow: 'hidden',
        pointerEvents: 'auto',
        backdropFilter: 'blur(20px)',
        bgcolor: dark ? 'rgba(30, 30, 30, 0.85)' : 'rgba(255, 255, 255, 0.85)',
        boxShadow: dark ? '0 8px 32px rgba(0,0,0,0.5)' : '0 8px 32px rgba(0,0,0,0.15)',
        opacity: shown ? 1 : 0,
        transform: shown ? 'none' : 'translateY(12px)',
        transition: 'opacity 0.2s ease, transform 0.2s ease',
      }}
    >
      <Box sx={{ display: 'flex', alignItems: 'flex-start', p: '6px', gap: '6px' }}>
        <TypeIcon type={notif.type} size={20} />
        <Box sx={{ flex: 1, minWidth: 0 }}>
          <Typography sx={{ fontWeight: 600, fontSize: '0.8125rem', lineHeight: 1.4 }}>{notif.title}</Typography>
          {notif.message && (
            <Typography variant="caption" component="div" sx={{ color: 'text.secondary', lineHeight: 1.4 }}>
              {notif.message}
            </Typography>
          )}
        </Box>
        <IconButton size="small" aria-label="关闭通知" onClick={close}>
          <CloseIcon sx={{ fontSize: 16 }} />
        </IconButton>
      </Box>
      {notif.duration > 0 && (
        <Box
          data-testid="toast-countdown"
          sx={{
            position: 'absolute',
            left: 0,
            bottom: 0,
            height: 2,
            bgcolor: TYPE_COLORS[notif.type],
            opacity: 0.6,
            transition: 'width 0.1s linear',
          }}
          style={{ width: `${remaining}%` }}
        />
      )}
    </Box>
  );
}

function remainingPercent(n: AppNotification): number {
  if (n.duration <= 0) return 0;
  return Math.max(0, 100 - ((Date.now() - n.createdAt) / n.duration) * 100);
}

export function NotificationStack() {
  const notifications = useNotificationStore((s) => s.notifications);
  const position = useNotificationStore((s) => s.position);
  const dismiss = useNotificationStore((s) => s.dismiss);
  if (notifications.length === 0) return null;
  return (
    <Box
      data-testid="notification-stack"
      sx={{
        position: 'fixed',
        zIndex: 9999,
        display: 'flex',
        flexDirection: 'column',
        gap: '4px',
        pointerEvents: 'none',
        ...stackPlacement(position),
      }}
    >
      {notifications.map((n) => (
        <NotificationToast key={n.id} notif={n} onDismiss={() => dismiss(n.id)} />
      ))}
    </Box>
  );
}

import {
  Box,
  FormControl,
  FormControlLabel,
  InputLabel,
  Link,
  MenuItem,
  Select,
  Slider,
  Switch,
  Typography,
} from '@mui/material';
import { useNotificationStore } from '../base/notificationStore';

export const NOTIFICATION_POSITIONS: Array<[string, string]> = [
  ['top-right', '右上角'],
  ['top-left', '左上角'],
  ['top-center', '顶部居中'],
  ['bottom-right', '右下角'],
  ['bottom-left', '左下角'],
  ['bottom-center', '底部居中'],
];

// The settings of the notification store; every control writes at once.
export function NotificationSection() {
  const s = useNotificationStore();
  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', gap: '12px', maxWidth: 420 }}>
      <FormControl size="small" sx={{ maxWidth: 300 }}>
        <InputLabel id="notif-position">通知位置</InputLabel>
        <Select
          labelId="notif-position"
          label="通知位置"
          value={s.position}
          onChange={(e) => s.setPosition(e.target.value)}
          data-testid="notification-position"
        >
          {NOTIFICATION_POSITIONS.map(([value, label]) => (
            <MenuItem key={value} value={value}>
              {label}
            </MenuItem>
          ))}
        </Select>
      </FormControl>
      <Box>
        <Typography variant="body2">自动关闭时间</Typography>
        <Slider
          size="small"
          min={1}
          max={30}
          step={1}
          value={s.defaultDuration / 1000}
          valueLabelDisplay="auto"
          valueLabelFormat={(v) => `${v}秒`}
          onChange={(_e, v) => s.setDefaultDuration((v as number) * 1000)}
        />
      </Box>
      <Box>
        <Typography variant="body2">最大显示数量</Typography>
        <Slider
          size="small"
          min={1}
          max={10}
          step={1}
          marks
          value={s.maxCount}
          valueLabelDisplay="auto"
          onChange={(_e, v) => s.setMaxCount(v as number)}
        />
      </Box>
      <FormControlLabel
        control={<Switch checked={s.notifyOnSave} onChange={(e) => s.setNotifyOnSave(e.target.checked)} />}
        label="手动保存通知"
      />
      <FormControlLabel
        control={<Switch checked={s.notifyOnAutoSave} onChange={(e) => s.setNotifyOnAutoSave(e.target.checked)} />}
        label="自动保存通知"
      />
      <Link
        component="button"
        underline="hover"
        onClick={() => s.notify('info', '测试通知', '这是一条测试通知消息，用于预览通知效果。')}
        sx={{ alignSelf: 'flex-start' }}
      >
        发送测试通知
      </Link>
    </Box>
  );
}

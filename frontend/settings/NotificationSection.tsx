import { Divider, Link } from '@mui/material';
import { useNotificationStore } from '../base/notificationStore';
import { Column, SelectBox, SliderRow, SwitchRow } from './controls';

export const NOTIFICATION_POSITIONS: Array<[string, string]> = [
  ['top-right', '右上角'],
  ['top-left', '左上角'],
  ['top-center', '顶部居中'],
  ['bottom-right', '右下角'],
  ['bottom-left', '左下角'],
  ['bottom-center', '底部居中'],
];

// The settings of the notification store (kept in memory only, so they return to their defaults at start).
export function NotificationSection() {
  const s = useNotificationStore();
  return (
    <Column gap={8}>
      <SelectBox
        label="通知位置"
        value={s.position}
        options={NOTIFICATION_POSITIONS.map(([value, label]) => ({ value, label }))}
        onChange={s.setPosition}
        testId="notification-position"
      />
      <SliderRow
        label="自动关闭时间"
        min={1}
        max={30}
        step={1}
        value={s.defaultDuration / 1000}
        format={(v) => `${v}秒`}
        onChange={(v) => s.setDefaultDuration(v * 1000)}
      />
      <SliderRow
        label="最大显示数量"
        min={1}
        max={10}
        step={1}
        ticks
        value={s.maxCount}
        format={String}
        onChange={s.setMaxCount}
      />
      <Divider />
      <SwitchRow
        label="手动保存通知"
        caption="Ctrl+S 保存文件时显示通知"
        checked={s.notifyOnSave}
        onChange={s.setNotifyOnSave}
      />
      <SwitchRow
        label="自动保存通知"
        caption="文件自动保存时显示通知"
        checked={s.notifyOnAutoSave}
        onChange={s.setNotifyOnAutoSave}
      />
      <Link
        component="button"
        underline="hover"
        onClick={() => s.notify('info', '测试通知', '这是一条测试通知消息，用于预览通知效果。')}
        sx={{ alignSelf: 'flex-start' }}
      >
        发送测试通知
      </Link>
    </Column>
  );
}

import DeleteOutlineIcon from '@mui/icons-material/DeleteOutlined';
import { Box, Divider, IconButton, LinearProgress, Paper, Tooltip, Typography } from '@mui/material';
import { alpha } from '@mui/material/styles';
import { Fragment, useCallback, useEffect, useRef, useState } from 'react';
import { useNotificationStore } from '../base/notificationStore';
import { Column, GroupTitle, HintBox } from './controls';
import { clearStorageEntry, formatSize, measureStorage, STORAGE_ENTRIES, type Sizes } from './storageUsage';

const ALL = '__all__';

const HINT =
  '提示：清除「布局与外观设置」或「AI 助手数据」后，对应设置将在页面刷新后恢复为默认值。清除操作不会影响您的项目文件。';

// A bin button; a tooltip needs an element that takes the pointer even while the button is disabled.
function BinButton(props: { title: string; label: string; disabled: boolean; onClick(): void; small?: boolean }) {
  return (
    <Tooltip title={props.title} describeChild>
      <span>
        <IconButton
          size="small"
          color="error"
          aria-label={props.label}
          disabled={props.disabled}
          onClick={props.onClick}
        >
          <DeleteOutlineIcon fontSize={props.small ? 'small' : 'medium'} />
        </IconButton>
      </span>
    </Tooltip>
  );
}

// How much the page's stores take in the web view's storage, and the removal of any of it. The running page
// keeps what it holds in memory; the defaults come back at the next start.
export function StorageSection() {
  const [sizes, setSizes] = useState<Sizes>({});
  const [measuring, setMeasuring] = useState(true);
  const [busy, setBusy] = useState<string | null>(null);
  const live = useRef(true);

  const measure = useCallback(async () => {
    setMeasuring(true);
    const measured = await measureStorage();
    if (!live.current) return;
    setSizes(measured);
    setMeasuring(false);
  }, []);

  useEffect(() => {
    live.current = true;
    void measure();
    return () => {
      live.current = false;
    };
  }, [measure]);

  const clearOne = async (key: string) => {
    const { notify } = useNotificationStore.getState();
    const entry = STORAGE_ENTRIES.find((e) => e.key === key)!;
    setBusy(key);
    try {
      await clearStorageEntry(entry);
      notify('success', '已清除', `${entry.label} 数据已清除`);
      void measure();
    } catch (e) {
      console.error('[App] 清除存储失败:', entry.storageKey, e);
      notify('error', '清除失败', `无法清除 ${entry.label}`);
    }
    if (live.current) setBusy(null);
  };

  // In list order; the first failure stops, and what was cleared before it stays cleared.
  const clearAll = async () => {
    const { notify } = useNotificationStore.getState();
    setBusy(ALL);
    try {
      for (const entry of STORAGE_ENTRIES) await clearStorageEntry(entry);
      notify('success', '已清除全部', '所有缓存数据已清除，部分设置将在刷新后重置为默认值');
      void measure();
    } catch (e) {
      console.error('[App] 清除存储失败:', e);
      notify('error', '清除失败', '部分数据清除失败');
    }
    if (live.current) setBusy(null);
  };

  const total = STORAGE_ENTRIES.reduce((sum, e) => sum + (sizes[e.key] ?? 0), 0);
  const locked = measuring || busy !== null;

  return (
    <Column>
      <Typography variant="h6" sx={{ fontWeight: 600 }}>
        存储
      </Typography>
      <Paper
        variant="outlined"
        sx={(theme) => ({
          maxWidth: 500,
          p: '16px',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'space-between',
          bgcolor: alpha(theme.palette.primary.main, 0.06),
        })}
      >
        <Box>
          <Typography variant="body2" sx={{ fontWeight: 600 }}>
            总占用空间
          </Typography>
          <Typography variant="h5" color="primary" sx={{ fontWeight: 700 }} data-testid="storage-total">
            {measuring ? '计算中...' : formatSize(total)}
          </Typography>
        </Box>
        <BinButton title="清除全部缓存数据" label="清除全部缓存" disabled={locked || total === 0} onClick={clearAll} />
      </Paper>
      <GroupTitle>存储明细</GroupTitle>
      <Paper variant="outlined" sx={{ maxWidth: 500 }}>
        {STORAGE_ENTRIES.map((e, i) => (
          <Fragment key={e.key}>
            {i > 0 && <Divider />}
            <Box
              data-testid={`storage-row-${e.key}`}
              sx={{ display: 'flex', alignItems: 'center', gap: '8px', px: '12px', py: '8px' }}
            >
              <Box sx={{ flex: 1, minWidth: 0 }}>
                <Typography variant="body2" sx={{ fontWeight: 500 }}>
                  {e.label}
                </Typography>
                <Typography variant="caption" color="textSecondary">
                  {e.desc}
                </Typography>
              </Box>
              <Typography
                variant="body2"
                color="textSecondary"
                data-testid="storage-size"
                sx={{ fontWeight: 600, minWidth: 64, textAlign: 'right' }}
              >
                {measuring ? '...' : formatSize(sizes[e.key] ?? 0)}
              </Typography>
              <BinButton
                small
                title={`清除${e.label}`}
                label={`清除${e.label}`}
                disabled={locked || (sizes[e.key] ?? 0) === 0}
                onClick={() => void clearOne(e.key)}
              />
            </Box>
          </Fragment>
        ))}
      </Paper>
      {busy !== null && <LinearProgress sx={{ maxWidth: 500 }} />}
      <HintBox>{HINT}</HintBox>
    </Column>
  );
}

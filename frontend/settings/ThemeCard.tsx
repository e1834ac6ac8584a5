import ContentCopyIcon from '@mui/icons-material/ContentCopy';
import DeleteOutlineIcon from '@mui/icons-material/DeleteOutlined';
import FileDownloadIcon from '@mui/icons-material/FileDownloadOutlined';
import { Box, Button, Divider, IconButton, Paper, TextField, Tooltip, Typography } from '@mui/material';
import type { CustomTheme, ThemeColors } from '../base/layoutStore';
import { GroupTitle, SelectBox } from './controls';
import { THEME_COLOR_FIELDS } from './themeFiles';

// A colour as the text field shows it; imported files may hold anything there.
const colorText = (v: unknown) => (typeof v === 'string' ? v : v == null ? '' : JSON.stringify(v));
// The native colour input takes only "#rrggbb".
const pickerValue = (v: unknown) => (typeof v === 'string' && /^#[0-9a-f]{6}$/i.test(v) ? v.toLowerCase() : '#000000');

function ColorField(props: { label: string; value: unknown; onChange(value: string): void }) {
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: '8px', maxWidth: 400 }}>
      <Typography variant="body2">{props.label}</Typography>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: '8px' }}>
        <Box
          component="input"
          type="color"
          aria-label={props.label}
          value={pickerValue(props.value)}
          onChange={(e: React.ChangeEvent<HTMLInputElement>) => props.onChange(e.target.value)}
          sx={{ width: 32, height: 32, p: 0, border: 'none', bgcolor: 'transparent', cursor: 'pointer' }}
        />
        <TextField
          size="small"
          value={colorText(props.value)}
          onChange={(e) => props.onChange(e.target.value)}
          slotProps={{ htmlInput: { 'aria-label': `${props.label}文本`, spellCheck: false } }}
          sx={{ width: 110, '& input': { fontFamily: 'monospace', fontSize: '0.8125rem' } }}
        />
      </Box>
    </Box>
  );
}

function ThemePreview({ colors }: { colors: ThemeColors }) {
  const c = (k: keyof ThemeColors) => colorText(colors[k]);
  const label = (bg: string, text: string) => (
    <Box
      component="span"
      sx={{ bgcolor: bg, color: '#fff', fontSize: '0.75rem', px: '8px', py: '2px', borderRadius: '8px' }}
    >
      {text}
    </Box>
  );
  return (
    <Box
      data-testid="theme-preview"
      sx={{
        maxWidth: 400,
        p: '12px',
        border: '1px solid',
        borderColor: c('divider'),
        bgcolor: c('background'),
        borderRadius: '4px',
      }}
    >
      <Box sx={{ bgcolor: c('paper'), p: '8px', borderRadius: '4px', mb: '8px' }}>
        <Typography variant="body2" sx={{ fontWeight: 600, color: c('textPrimary') }}>
          标题文字
        </Typography>
        <Typography variant="caption" sx={{ color: c('textSecondary') }}>
          次要说明文字
        </Typography>
      </Box>
      <Box sx={{ display: 'flex', gap: '8px' }}>
        {label(c('primary'), '主按钮')}
        {label(c('secondary'), '辅助按钮')}
      </Box>
    </Box>
  );
}

export interface ThemeCardProps {
  theme: CustomTheme;
  applied: boolean;
  editing: boolean;
  onApply(): void;
  onToggleEdit(): void;
  onExport(): void;
  onCopy(): void;
  onDelete(): void;
  onChange(changes: { name?: string; baseMode?: string; colors?: Partial<ThemeColors> }): void;
}

export function ThemeCard(p: ThemeCardProps) {
  const { theme } = p;
  const colors = theme.colors ?? ({} as ThemeColors);
  return (
    <Paper
      variant="outlined"
      data-testid="theme-card"
      sx={{ maxWidth: 500, p: '12px', borderColor: p.applied ? 'primary.main' : 'divider' }}
    >
      <Box sx={{ display: 'flex', alignItems: 'center', gap: '8px' }}>
        <Typography variant="body2" sx={{ fontWeight: 600, overflow: 'hidden', textOverflow: 'ellipsis' }}>
          {theme.name}
        </Typography>
        <Typography variant="caption" color="textSecondary">
          {theme.baseMode === 'dark' ? '深色' : '浅色'}
        </Typography>
        {p.applied && (
          <Typography variant="caption" color="primary">
            · 使用中
          </Typography>
        )}
        <Box sx={{ flex: 1 }} />
        <Tooltip title="导出">
          <IconButton onClick={p.onExport}>
            <FileDownloadIcon fontSize="small" />
          </IconButton>
        </Tooltip>
        <Tooltip title="复制">
          <IconButton onClick={p.onCopy}>
            <ContentCopyIcon fontSize="small" />
          </IconButton>
        </Tooltip>
        <Tooltip title="删除">
          <IconButton onClick={p.onDelete} color="error">
            <DeleteOutlineIcon fontSize="small" />
          </IconButton>
        </Tooltip>
      </Box>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '4px', my: '8px' }}>
        {Object.entries(colors).map(([key, value]) => (
          <Box
            key={key}
            data-testid="theme-swatch"
            title={key}
            sx={{
              width: 24,
              height: 24,
              bgcolor: colorText(value),
              border: 1,
              borderColor: 'divider',
              borderRadius: '2px',
            }}
          />
        ))}
      </Box>
      <Box sx={{ display: 'flex', gap: '8px' }}>
        <Button size="small" variant={p.applied ? 'contained' : 'outlined'} onClick={p.applied ? undefined : p.onApply}>
          {p.applied ? '当前主题' : '应用'}
        </Button>
        <Button size="small" variant="outlined" onClick={p.onToggleEdit}>
          {p.editing ? '收起' : '编辑'}
        </Button>
      </Box>
      {p.editing && (
        <Box sx={{ display: 'flex', flexDirection: 'column', gap: '12px', mt: '12px' }} data-testid="theme-edit-panel">
          <Divider />
          <TextField
            size="small"
            label="主题名称"
            value={colorText(theme.name)}
            onChange={(e) => p.onChange({ name: e.target.value })}
            sx={{ maxWidth: 250 }}
          />
          <SelectBox
            label="基础模式"
            value={theme.baseMode}
            maxWidth={250}
            options={[
              { value: 'dark', label: '深色' },
              { value: 'light', label: '浅色' },
            ]}
            onChange={(v) => p.onChange({ baseMode: v })}
            testId="theme-base-mode"
          />
          <Divider />
          <GroupTitle>配色</GroupTitle>
          {THEME_COLOR_FIELDS.map(([key, label]) => (
            <ColorField
              key={key}
              label={label}
              value={colors[key]}
              onChange={(v) => p.onChange({ colors: { [key]: v } })}
            />
          ))}
          <Divider />
          <GroupTitle>预览</GroupTitle>
          <ThemePreview colors={colors} />
        </Box>
      )}
    </Paper>
  );
}

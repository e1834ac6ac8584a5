import BuildIcon from '@mui/icons-material/BuildOutlined';
import { Box, Paper, Tooltip, Typography } from '@mui/material';
import { useLayoutStore } from '../base/layoutStore';
import { Column, Group, SectionTitle, SelectBox, SwitchRow } from './controls';

const PLATFORMS = ['HTML (Web)', 'Android', 'Windows'].map((p) => ({ value: p, label: p }));

// The two settings about the project's "基本库" folder, and the library download that is not offered yet.
export function StdlibSection() {
  const hideDiagnostics = useLayoutStore((s) => s.editorSettings.hideStdlibDiagnostics);
  const protection = useLayoutStore((s) => s.editorSettings.stdlibProtection);
  const set = useLayoutStore((s) => s.setEditorSettings);
  return (
    <Column>
      <SectionTitle title="基本库" description="管理项目基本库文件，基本库为编译器提供基础类型定义。" />
      <Group title="代码诊断" />
      <SwitchRow
        label="隐藏基本库诊断"
        caption="不显示基本库文件夹中的代码诊断"
        checked={hideDiagnostics}
        onChange={(v) => set({ hideStdlibDiagnostics: v })}
      />

      <Group title="文件保护" />
      <SwitchRow
        label="基本库保护"
        caption="禁止编辑、删除、重命名基本库文件"
        checked={protection}
        onChange={(v) => set({ stdlibProtection: v })}
      />

      <Group title="基本库同步" />
      <Typography variant="body2" color="textSecondary">
        根据当前项目的目标平台，从服务器同步最新版本的基本库文件到项目中。
      </Typography>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: '12px', maxWidth: 400 }}>
        <Box sx={{ minWidth: 160, flex: 1 }}>
          <SelectBox label="目标平台" value="HTML (Web)" options={PLATFORMS} onChange={() => {}} disabled />
        </Box>
        <Tooltip title="功能开发中，敬请期待">
          <Paper
            variant="outlined"
            data-testid="stdlib-sync"
            sx={{
              display: 'flex',
              alignItems: 'center',
              gap: '6px',
              p: '6px 12px',
              opacity: 0.5,
              cursor: 'not-allowed',
              flexShrink: 0,
            }}
          >
            <BuildIcon fontSize="small" />
            <Typography variant="body2" component="span">
              同步最新基本库
            </Typography>
          </Paper>
        </Tooltip>
      </Box>
      <Typography variant="caption" sx={{ color: 'text.disabled' }}>
        此功能正在开发中，后续版本将支持自动检测项目类型并同步对应平台的最新基本库。
      </Typography>
    </Column>
  );
}

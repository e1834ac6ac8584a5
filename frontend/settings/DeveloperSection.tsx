import { Paper } from '@mui/material';
import { useLayoutStore } from '../base/layoutStore';
import { Column, GroupTitle, SectionTitle, SwitchRow } from './controls';

export function DeveloperSection() {
  const debugLog = useLayoutStore((s) => s.developerSettings.terminalDebugLog);
  const setDeveloperSettings = useLayoutStore((s) => s.setDeveloperSettings);
  return (
    <Column>
      <SectionTitle title="开发者选项" description="这些选项用于调试和开发，普通用户无需修改。" />
      <Paper variant="outlined" sx={{ maxWidth: 400, p: '12px', display: 'flex', flexDirection: 'column', gap: '8px' }}>
        <GroupTitle>终端</GroupTitle>
        <SwitchRow
          label="终端调试日志"
          caption="在浏览器控制台输出终端相关的调试信息"
          checked={debugLog}
          onChange={(terminalDebugLog) => setDeveloperSettings({ terminalDebugLog })}
        />
      </Paper>
    </Column>
  );
}

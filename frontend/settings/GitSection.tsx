// The Git section: whether a successful commit is pushed at once. The choice lives in the Git store only, so
// every start begins with it off.
import { Paper } from '@mui/material';
import { useGitStore } from '../git/gitStore';
import { Column, SectionTitle, SwitchRow } from './controls';

export function GitSection() {
  const autoPush = useGitStore((s) => s.autoPushAfterCommit);
  const setAutoPush = useGitStore((s) => s.setAutoPushAfterCommit);
  return (
    <Column>
      <SectionTitle title="Git" />
      <Paper variant="outlined" sx={{ maxWidth: 400, p: '12px' }}>
        <SwitchRow
          label="提交后自动推送"
          caption="提交成功后自动推送到选中的远程仓库（需要已配置远程仓库）"
          checked={autoPush}
          onChange={setAutoPush}
        />
      </Paper>
    </Column>
  );
}

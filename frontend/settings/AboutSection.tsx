import OpenInNewIcon from '@mui/icons-material/OpenInNew';
import { Box, Divider, Link, Paper, Typography } from '@mui/material';
import type { ReactNode } from 'react';
import { SURVEY_FORM_URL } from '../base/external';
import { useLayoutStore } from '../base/layoutStore';
import { Column, GroupTitle, SwitchRow } from './controls';

function Card({ title, children }: { title?: string; children: ReactNode }) {
  return (
    <Paper variant="outlined" sx={{ p: '16px', display: 'flex', flexDirection: 'column', gap: '8px' }}>
      {title && <GroupTitle>{title}</GroupTitle>}
      {children}
    </Paper>
  );
}

const Caption = ({ children }: { children: ReactNode }) => (
  <Typography variant="caption" color="textSecondary" component="p">
    {children}
  </Typography>
);

// The product, who made it possible, and the questionnaire settings. Everything shown is local to the page.
export function AboutSection() {
  const surveyPopupEnabled = useLayoutStore((s) => s.surveyPopupEnabled);
  const setSurveyPopupEnabled = useLayoutStore((s) => s.setSurveyPopupEnabled);
  return (
    <Box sx={{ maxWidth: 560 }}>
      <Column gap={8}>
        <Typography variant="h6" sx={{ fontWeight: 600 }}>
          关于
        </Typography>
        <Card>
          <Box sx={{ display: 'flex', alignItems: 'center', gap: '12px' }}>
            <Box component="img" src="/RJ.png" alt="VexOrinIDE" sx={{ width: 48, height: 48, objectFit: 'contain' }} />
            <Box>
              <Typography variant="h6" color="primary" sx={{ fontWeight: 700 }}>
                岚枢 VexOrinIDE
              </Typography>
              <Typography variant="body2" color="textSecondary">
                版本 1.2.0-alpha
              </Typography>
            </Box>
          </Box>
          <Divider />
          <Caption>本机外壳：C++20、GTK 3 与 WebKitGTK；Git 由 libgit2 提供</Caption>
          <Caption>界面：TypeScript、React 与 Monaco 编辑器；岚枢编译器与高亮引擎以 WebAssembly 运行</Caption>
          <Caption>© 2026 岚枢 VexOrinIDE 开发组</Caption>
        </Card>
        <Card title="致谢">
          <Caption>感谢每一位试用岚枢语言、报告问题和提出建议的用户，你们的反馈决定了这个编辑器的样子。</Caption>
          <Caption>
            感谢开源社区：React、MUI、Monaco 编辑器、zustand、libgit2、Oniguruma 与 Emscripten 等项目让本软件得以构建。
          </Caption>
        </Card>
        <Card title="社区">
          <Caption>使用中遇到问题或有新的想法，欢迎通过下方问卷告诉我们，也可以在欢迎页点击「问卷反馈」。</Caption>
        </Card>
        <Card title="问卷反馈">
          <SwitchRow
            label="定时弹窗提醒"
            caption="使用时右下角定期弹出问卷填写提醒"
            checked={surveyPopupEnabled}
            onChange={setSurveyPopupEnabled}
          />
          <Link
            href={SURVEY_FORM_URL}
            target="_blank"
            rel="noopener noreferrer"
            underline="hover"
            variant="body2"
            sx={{ display: 'inline-flex', alignItems: 'center', gap: '2px', alignSelf: 'flex-start' }}
          >
            {'立即填写问卷 '}
            <OpenInNewIcon sx={{ fontSize: 14 }} />
          </Link>
        </Card>
      </Column>
    </Box>
  );
}

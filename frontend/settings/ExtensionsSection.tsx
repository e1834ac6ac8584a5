import { Box, Paper, Switch, Typography } from '@mui/material';
import { useState } from 'react';
import { Column, SectionTitle } from './controls';

interface SamplePlugin {
  name: string;
  version: string;
  enabled: boolean;
  description: string;
}

// A fixed sample: the IDE has no plug-in mechanism, so the switches only live as long as the section is shown.
export const SAMPLE_PLUGINS: SamplePlugin[] = [
  {
    name: 'JavaScript / TypeScript 语言支持',
    version: '1.2.0',
    enabled: true,
    description: '脚本语言的语法高亮与代码补全',
  },
  { name: 'Git 集成', version: '0.9.1', enabled: true, description: '内置 Git 版本控制支持' },
  { name: 'Prettier 格式化', version: '3.1.0', enabled: true, description: '代码自动格式化工具' },
  { name: 'ESLint', version: '2.4.0', enabled: true, description: '代码质量检查和修复' },
  { name: '主题包 - Monokai', version: '1.0.0', enabled: false, description: 'Monokai 经典配色主题' },
  { name: 'Emmet', version: '2.0.0', enabled: true, description: 'HTML/CSS 快速编写工具' },
  { name: 'Markdown 预览', version: '1.1.0', enabled: false, description: '实时预览 Markdown 文件' },
  { name: 'Docker 支持', version: '0.5.0', enabled: false, description: 'Dockerfile 语法高亮和容器管理' },
];

export function ExtensionsSection() {
  const [enabled, setEnabled] = useState<Record<string, boolean>>(() =>
    Object.fromEntries(SAMPLE_PLUGINS.map((p) => [p.name, p.enabled])),
  );
  const count = Object.values(enabled).filter(Boolean).length;
  return (
    <Column gap={8}>
      <SectionTitle title="插件" description={`已安装 ${SAMPLE_PLUGINS.length} 个插件，${count} 个已启用`} />
      {SAMPLE_PLUGINS.map((p) => (
        <Paper
          key={p.name}
          variant="outlined"
          sx={{ maxWidth: 500, p: '12px', display: 'flex', alignItems: 'center', gap: '12px' }}
        >
          <Box sx={{ flex: 1, minWidth: 0 }}>
            <Typography variant="body2">
              <Box component="span" sx={{ fontWeight: 600 }}>
                {p.name}
              </Box>{' '}
              <Box component="span" sx={{ color: 'text.secondary' }}>
                v{p.version}
              </Box>
            </Typography>
            <Typography variant="caption" color="textSecondary">
              {p.description}
            </Typography>
          </Box>
          <Switch
            size="small"
            checked={enabled[p.name]}
            onChange={(e) => setEnabled((s) => ({ ...s, [p.name]: e.target.checked }))}
            slotProps={{ input: { 'aria-label': p.name } }}
          />
        </Paper>
      ))}
    </Column>
  );
}

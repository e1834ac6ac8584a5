import CallSplitIcon from '@mui/icons-material/CallSplit';
import CheckCircleIcon from '@mui/icons-material/CheckCircle';
import ErrorOutlineIcon from '@mui/icons-material/ErrorOutlineOutlined';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import { Box, Typography } from '@mui/material';
import type { ReactNode } from 'react';
import { useVexorinStore } from '../editor/vexorinStore';
import { useProjectStore } from '../project/projectStore';
import { languageDisplayName, useCursorStore } from '../base/cursorStore';

function Item({ icon, children, testId }: { icon?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <Box data-testid={testId} sx={{ display: 'flex', alignItems: 'center', gap: '2px' }}>
      {icon}
      <Typography component="span" sx={{ fontSize: 11 }}>
        {children}
      </Typography>
    </Box>
  );
}

export function cursorText(line: number, column: number, selection: number): string {
  return `行 ${line}, 列 ${column}` + (selection > 0 ? ` (${selection} 已选)` : '');
}

export function StatusBar() {
  const activeTab = useProjectStore((s) => s.activeTab);
  const line = useCursorStore((s) => s.cursorLine);
  const column = useCursorStore((s) => s.cursorColumn);
  const selection = useCursorStore((s) => s.selectionLength);
  const errorCount = useVexorinStore((s) => s.errorCount);
  const warningCount = useVexorinStore((s) => s.warningCount);
  const icon = { fontSize: 14 };
  return (
    <Box
      data-testid="status-bar"
      sx={{
        height: 24,
        flexShrink: 0,
        width: '100%',
        bgcolor: 'primary.dark',
        color: 'primary.contrastText',
        fontSize: 11,
        display: 'flex',
        alignItems: 'center',
        px: '8px',
        gap: '8px',
      }}
    >
      <Item icon={<CallSplitIcon sx={icon} />}>main</Item>
      <Item icon={<ErrorOutlineIcon sx={icon} />} testId="status-errors">
        {errorCount}
      </Item>
      {warningCount > 0 && (
        <Item icon={<WarningAmberIcon sx={icon} />} testId="status-warnings">
          {warningCount}
        </Item>
      )}
      <Item icon={<CheckCircleIcon sx={icon} />}>就绪</Item>
      <Box sx={{ flex: 1 }} />
      {activeTab && (
        <>
          <Item>{cursorText(line, column, selection)}</Item>
          <Item>UTF-8</Item>
          <Item>{languageDisplayName(activeTab)}</Item>
        </>
      )}
      <Item>岚枢 v1.2.0-alpha</Item>
    </Box>
  );
}

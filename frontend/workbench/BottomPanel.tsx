import ErrorOutlineIcon from '@mui/icons-material/ErrorOutlineOutlined';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import HistoryIcon from '@mui/icons-material/History';
import IosShareIcon from '@mui/icons-material/IosShare';
import TerminalIcon from '@mui/icons-material/Terminal';
import { Box, ButtonBase, IconButton, Tab, Tabs, Tooltip, Typography } from '@mui/material';
import { useRef, type ReactNode } from 'react';
import { useVexorinStore } from '../editor/vexorinStore';
import { GitHistoryPanel } from '../git/GitHistoryPanel';
import { clamp, useLayoutStore } from '../base/layoutStore';
import { ProblemsList } from './ProblemsList';
import { ResizeHandle } from '../base/ResizeHandle';
import { TerminalPanel } from '../terminal/TerminalPanel';

export function OutputView() {
  const ready = useVexorinStore((s) => s.ready);
  const line = { py: '1px', px: '2px' };
  return (
    <Box
      className="bottom-panel-content"
      data-testid="output-view"
      sx={{
        height: '100%',
        overflow: 'auto',
        p: '4px',
        fontFamily: "'JetBrains Mono', 'Noto Sans Mono', monospace",
        fontSize: 12,
        color: 'text.secondary',
      }}
    >
      <Box sx={line}>[信息] 编译器{ready ? '就绪' : '未就绪'}</Box>
      {ready && <Box sx={line}>[信息] 语言服务已启动</Box>}
    </Box>
  );
}

const TABS: Array<{ id: string; label: string; icon: ReactNode; content: () => ReactNode }> = [
  { id: 'terminal', label: '终端', icon: <TerminalIcon sx={{ fontSize: 16 }} />, content: () => <TerminalPanel /> },
  { id: 'problems', label: '问题', icon: <ErrorOutlineIcon sx={{ fontSize: 16 }} />, content: () => <ProblemsList /> },
  { id: 'output', label: '输出', icon: <IosShareIcon sx={{ fontSize: 16 }} />, content: () => <OutputView /> },
  { id: 'gitlog', label: 'Git 日志', icon: <HistoryIcon sx={{ fontSize: 16 }} />, content: () => <GitHistoryPanel /> },
];

export function BottomPanel() {
  const panel = useLayoutStore((s) => s.bottomPanel);
  const activeTab = useLayoutStore((s) => s.bottomActiveTab);
  const setTab = useLayoutStore((s) => s.setBottomActiveTab);
  const setHeight = useLayoutStore((s) => s.setBottomPanelHeight);
  const toggle = useLayoutStore((s) => s.toggleBottomPanel);
  const ref = useRef<HTMLDivElement>(null);

  if (!panel.visible) {
    return (
      <Box
        data-testid="bottom-bar"
        sx={{
          minHeight: 28,
          bgcolor: 'background.paper',
          borderTop: 1,
          borderColor: 'divider',
          px: '4px',
          display: 'flex',
          alignItems: 'center',
          gap: '2px',
        }}
      >
        {TABS.map((t) => (
          <Tooltip key={t.id} title={t.label}>
            <ButtonBase
              onClick={() => setTab(t.id)}
              sx={{
                px: '4px',
                borderRadius: '4px',
                gap: '2px',
                color: 'text.secondary',
                '&:hover': { bgcolor: 'action.hover' },
              }}
            >
              {t.icon}
              <Typography variant="caption">{t.label}</Typography>
            </ButtonBase>
          </Tooltip>
        ))}
      </Box>
    );
  }
  const active = TABS.find((t) => t.id === activeTab);
  const tabValue = active ? active.id : false;
  return (
    <>
      <ResizeHandle
        direction="vertical"
        onResize={(d) => {
          const el = ref.current;
          if (el) el.style.height = `${clamp(el.getBoundingClientRect().height - d, 100, 500)}px`;
        }}
        onResizeEnd={() => {
          const el = ref.current;
          if (el) setHeight(Math.round(el.getBoundingClientRect().height));
        }}
      />
      <Box
        ref={ref}
        data-testid="bottom-panel"
        style={{ height: panel.height }}
        sx={{
          flexShrink: 0,
          bgcolor: 'background.paper',
          borderTop: 1,
          borderColor: 'divider',
          overflow: 'hidden',
          display: 'flex',
          flexDirection: 'column',
        }}
      >
        <Box sx={{ display: 'flex', alignItems: 'center', borderBottom: 1, borderColor: 'divider' }}>
          <Tabs
            value={tabValue}
            onChange={(_e, v: string) => setTab(v)}
            sx={{ flex: 1, minHeight: 30, '& .MuiTab-root': { minHeight: 30, py: 0, px: '8px', fontSize: '0.75rem' } }}
          >
            {TABS.map((t) => (
              <Tab key={t.id} value={t.id} label={t.label} icon={t.icon as React.ReactElement} iconPosition="start" />
            ))}
          </Tabs>
          <Tooltip title="折叠面板">
            <IconButton size="small" aria-label="折叠面板" onClick={toggle} sx={{ mr: '4px' }}>
              <ExpandMoreIcon sx={{ fontSize: 16 }} />
            </IconButton>
          </Tooltip>
        </Box>
        <Box className="bottom-panel-content" sx={{ flex: 1, overflow: 'hidden', minHeight: 0 }}>
          {active?.content()}
        </Box>
      </Box>
    </>
  );
}

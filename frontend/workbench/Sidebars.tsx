import AccountTreeIcon from '@mui/icons-material/AccountTree';
import CallSplitIcon from '@mui/icons-material/CallSplit';
import ExtensionIcon from '@mui/icons-material/Extension';
import FolderOpenIcon from '@mui/icons-material/FolderOpen';
import HelpOutlineIcon from '@mui/icons-material/HelpOutlineOutlined';
import NotificationsIcon from '@mui/icons-material/NotificationsNone';
import PlayArrowIcon from '@mui/icons-material/PlayArrow';
import SearchIcon from '@mui/icons-material/Search';
import SmartToyIcon from '@mui/icons-material/SmartToyOutlined';
import { Box, IconButton, Tooltip, Typography } from '@mui/material';
import { useRef, type ReactNode } from 'react';
import { AiChatPanel } from '../ai/AiChatPanel';
import { clamp, useLayoutStore } from '../base/layoutStore';
import { QuickHelpPanel } from '../docs/QuickHelpPanel';
import { GitPanel } from '../git/GitPanel';
import { useProjectStore } from '../project/projectStore';
import { NotificationHistoryPanel } from './NotificationHistoryPanel';
import { OutlinePanel } from './OutlinePanel';
import { ResizeHandle } from '../base/ResizeHandle';

export interface ActivityEntry {
  id: string;
  label: string;
  icon: ReactNode;
  content: () => ReactNode;
}

const note = (text: string) => () => (
  <Typography sx={{ p: '8px', color: 'text.secondary', fontSize: '0.8125rem' }}>{text}</Typography>
);

export function SearchPanelPlaceholder() {
  return (
    <Box sx={{ p: '8px', display: 'flex', flexDirection: 'column', gap: '4px' }}>
      <Typography variant="body2" sx={{ color: 'text.secondary' }}>
        在项目中搜索...
      </Typography>
      <Box sx={{ p: '4px', border: 1, borderColor: 'divider', borderRadius: '4px', bgcolor: 'background.default' }}>
        <Typography variant="caption" sx={{ fontStyle: 'italic', color: 'text.secondary' }}>
          输入关键词开始搜索
        </Typography>
      </Box>
    </Box>
  );
}

function ChatPanelSlot() {
  const projectPath = useProjectStore((s) => s.currentProjectPath);
  const activeTab = useProjectStore((s) => s.activeTab);
  return <AiChatPanel projectPath={projectPath} activeTab={activeTab} />;
}

// The project panel is drawn by the left sidebar itself (frontend/project), which keeps the tree's state.
export const leftActivityPanels: ActivityEntry[] = [
  { id: 'project', label: '项目', icon: <FolderOpenIcon />, content: () => null },
  { id: 'search', label: '搜索', icon: <SearchIcon />, content: () => <SearchPanelPlaceholder /> },
  { id: 'git', label: 'Git', icon: <CallSplitIcon />, content: () => <GitPanel /> },
  { id: 'run', label: '运行', icon: <PlayArrowIcon />, content: note('运行配置') },
  { id: 'extensions', label: '扩展', icon: <ExtensionIcon />, content: note('已安装扩展: 12') },
];

export const rightActivityPanels: ActivityEntry[] = [
  { id: 'ai', label: 'AI 助手', icon: <SmartToyIcon />, content: () => <ChatPanelSlot /> },
  { id: 'outline', label: '大纲', icon: <AccountTreeIcon />, content: () => <OutlinePanel /> },
  { id: 'notifications', label: '通知', icon: <NotificationsIcon />, content: () => <NotificationHistoryPanel /> },
  { id: 'help', label: '帮助', icon: <HelpOutlineIcon />, content: () => <QuickHelpPanel /> },
];

export function ActivityStrip({
  side,
  entries,
  activeId,
  panelVisible,
  onChoose,
  footer,
}: {
  side: 'left' | 'right';
  entries: ActivityEntry[];
  activeId: string;
  panelVisible: boolean;
  onChoose(id: string): void;
  footer?: ReactNode;
}) {
  const edge = side === 'left' ? 'borderLeft' : 'borderRight';
  return (
    <Box
      data-testid={`${side}-activity-strip`}
      sx={{
        width: 40,
        flexShrink: 0,
        bgcolor: 'background.paper',
        [side === 'left' ? 'borderRight' : 'borderLeft']: 1,
        borderColor: 'divider',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        py: '4px',
        gap: '2px',
      }}
    >
      {entries.map((e) => {
        const active = panelVisible && e.id === activeId;
        return (
          <Tooltip key={e.id} title={e.label} placement={side === 'left' ? 'right' : 'left'}>
            <IconButton
              aria-label={e.label}
              aria-pressed={active}
              onClick={() => onChoose(e.id)}
              sx={{
                borderRadius: side === 'left' ? 0 : '4px',
                color: active ? 'primary.main' : 'text.secondary',
                [edge]: '2px solid',
                [`${edge}Color`]: active ? 'primary.main' : 'transparent',
                '&:hover': { color: active ? 'primary.main' : 'text.primary' },
              }}
            >
              {e.icon}
            </IconButton>
          </Tooltip>
        );
      })}
      {footer}
    </Box>
  );
}

export function SidePanel({
  side,
  entries,
  activeId,
  width,
  fallbackLabel,
  panelRef,
  children,
}: {
  side: 'left' | 'right';
  entries: ActivityEntry[];
  activeId: string;
  width: number;
  fallbackLabel: string;
  panelRef: React.RefObject<HTMLDivElement | null>;
  // The body in place of the active entry's own content.
  children?: ReactNode;
}) {
  const entry = entries.find((e) => e.id === activeId);
  return (
    <Box
      ref={panelRef}
      data-testid={`${side}-panel`}
      style={{ width }}
      sx={{
        flexShrink: 0,
        bgcolor: 'background.paper',
        [side === 'left' ? 'borderRight' : 'borderLeft']: 1,
        borderColor: 'divider',
        display: 'flex',
        flexDirection: 'column',
        overflow: 'hidden',
      }}
    >
      <Box sx={{ px: '8px', py: '4px', borderBottom: 1, borderColor: 'divider' }}>
        <Typography variant="caption" sx={{ fontWeight: 600, textTransform: 'uppercase', letterSpacing: '0.5px' }}>
          {entry?.label ?? fallbackLabel}
        </Typography>
      </Box>
      <Box
        className="sidebar-scroll-container"
        sx={{ flex: 1, minHeight: 0, overflow: activeId === 'ai' ? 'hidden' : 'auto' }}
      >
        {children ?? entry?.content()}
      </Box>
    </Box>
  );
}

// During a drag only the element's width changes; the store learns the width once, at the end.
export function useDragWidth(min: number, max: number, sign: 1 | -1, store: (px: number) => void) {
  const panelRef = useRef<HTMLDivElement>(null);
  const onResize = (d: number) => {
    const el = panelRef.current;
    if (!el) return;
    el.style.width = `${clamp(el.getBoundingClientRect().width + sign * d, min, max)}px`;
  };
  const onResizeEnd = () => {
    const el = panelRef.current;
    if (el) store(Math.round(el.getBoundingClientRect().width));
  };
  return { panelRef, onResize, onResizeEnd };
}

export function RightSidebar() {
  const panel = useLayoutStore((s) => s.rightSidebar);
  const activeId = useLayoutStore((s) => s.rightActivePanel);
  const choose = useLayoutStore((s) => s.setRightActivePanel);
  const setWidth = useLayoutStore((s) => s.setRightSidebarWidth);
  const drag = useDragWidth(150, 400, -1, setWidth);
  return (
    <>
      {panel.visible && (
        <>
          <ResizeHandle direction="horizontal" onResize={drag.onResize} onResizeEnd={drag.onResizeEnd} />
          <SidePanel
            side="right"
            entries={rightActivityPanels}
            activeId={activeId}
            width={panel.width}
            fallbackLabel="大纲"
            panelRef={drag.panelRef}
          />
        </>
      )}
      <ActivityStrip
        side="right"
        entries={rightActivityPanels}
        activeId={activeId}
        panelVisible={panel.visible}
        onChoose={choose}
      />
    </>
  );
}

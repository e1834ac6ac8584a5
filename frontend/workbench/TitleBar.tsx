import BugReportIcon from '@mui/icons-material/BugReport';
import CallSplitIcon from '@mui/icons-material/CallSplit';
import ContrastIcon from '@mui/icons-material/Contrast';
import DarkModeIcon from '@mui/icons-material/DarkMode';
import FolderOpenIcon from '@mui/icons-material/FolderOpen';
import HistoryIcon from '@mui/icons-material/History';
import HomeIcon from '@mui/icons-material/Home';
import KeyboardArrowDownIcon from '@mui/icons-material/KeyboardArrowDown';
import LightModeIcon from '@mui/icons-material/LightMode';
import MoreVertIcon from '@mui/icons-material/MoreVert';
import PlayArrowIcon from '@mui/icons-material/PlayArrow';
import RedoIcon from '@mui/icons-material/Redo';
import SaveIcon from '@mui/icons-material/Save';
import SettingsIcon from '@mui/icons-material/Settings';
import UndoIcon from '@mui/icons-material/Undo';
import {
  AppBar,
  Box,
  Divider,
  IconButton,
  ListItemIcon,
  ListItemText,
  Menu,
  MenuItem,
  Toolbar,
  Tooltip,
  Typography,
} from '@mui/material';
import { useTheme } from '@mui/material/styles';
import { useEffect, useState, type MouseEvent, type ReactNode } from 'react';
import { useEditorStore } from '../editor/editorStore';
import { useProjectStore } from '../project/projectStore';
import { backToWelcome, openProjectAt } from './projectMenu';
import { DRAG_REGION_ATTR } from '../base/dragRegion';
import { useLayoutStore } from '../base/layoutStore';
import { glassPaperSx, glassItemSx } from '../base/glass';
import { useAcrylicStyle } from '../base/theme';
import { WindowControls } from '../base/WindowControls';
import { PAGE_ACTIONS } from './pageActions';

export function projectDisplayName(path: string | null): string {
  if (path === null) return '未打开项目';
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] || '未命名项目';
}

const editor = () => useEditorStore.getState();

function ToolButton({
  label,
  onClick,
  children,
}: {
  label: string;
  onClick?: (e: MouseEvent<HTMLElement>) => void;
  children: ReactNode;
}) {
  return (
    <Tooltip title={label}>
      <IconButton aria-label={label} onClick={onClick}>
        {children}
      </IconButton>
    </Tooltip>
  );
}

export function TitleBar() {
  const theme = useTheme();
  const acrylic = useAcrylicStyle();
  const themeMode = useLayoutStore((s) => s.themeMode);
  const setThemeMode = useLayoutStore((s) => s.setThemeMode);
  const setCurrentPage = useLayoutStore((s) => s.setCurrentPage);
  const currentProjectPath = useProjectStore((s) => s.currentProjectPath);
  const recentProjects = useProjectStore((s) => s.recentProjects);
  const [projectAnchor, setProjectAnchor] = useState<HTMLElement | null>(null);
  const [themeAnchor, setThemeAnchor] = useState<HTMLElement | null>(null);

  useEffect(() => {
    void useProjectStore.getState().fetchRecentProjects();
  }, []);

  const others = recentProjects.filter((p) => p.path !== currentProjectPath).slice(0, 5);
  const paper = glassPaperSx(theme.palette.mode === 'dark');

  const pickFolder = async () => {
    setProjectAnchor(null);
    const path = await useProjectStore.getState().openFolder();
    if (path) await openProjectAt(path);
  };
  const toWelcome = () => {
    setProjectAnchor(null);
    void backToWelcome();
  };
  const chooseTheme = (mode: string) => {
    setThemeMode(mode);
    setThemeAnchor(null);
  };
  const themeIcon =
    themeMode === 'light' ? (
      <LightModeIcon fontSize="small" />
    ) : themeMode === 'dark' ? (
      <DarkModeIcon fontSize="small" />
    ) : (
      <ContrastIcon fontSize="small" />
    );

  return (
    <AppBar
      position="static"
      elevation={0}
      data-testid="title-bar"
      sx={{ bgcolor: 'background.paper', color: 'text.primary', borderBottom: 1, borderColor: 'divider', ...acrylic }}
    >
      <Toolbar disableGutters variant="dense" sx={{ minHeight: '38px !important', px: 0 }}>
        <Box
          sx={{
            minWidth: 200,
            pl: '8px',
            display: 'flex',
            alignItems: 'center',
            gap: '4px',
            '& > *': { pointerEvents: 'none' },
          }}
        >
          <Box component="img" src="/RJ.png" alt="VexOrinIDE" sx={{ width: 20, height: 20, objectFit: 'contain' }} />
          <Typography sx={{ fontWeight: 700, color: 'primary.main', letterSpacing: '0.5px' }}>岚枢</Typography>
          <Typography variant="caption" sx={{ color: 'text.secondary' }}>
            VexOrinIDE
          </Typography>
          <Divider orientation="vertical" flexItem sx={{ mx: '4px', my: '8px' }} />
        </Box>
        <Box
          role="button"
          data-testid="project-button"
          onClick={(e) => setProjectAnchor(e.currentTarget)}
          sx={{
            cursor: 'pointer',
            px: '4px',
            py: '2px',
            borderRadius: '4px',
            display: 'flex',
            alignItems: 'center',
            '&:hover': { bgcolor: 'action.hover' },
          }}
        >
          <Typography sx={{ fontSize: '0.8125rem' }}>{projectDisplayName(currentProjectPath)}</Typography>
          <KeyboardArrowDownIcon sx={{ fontSize: 18, color: 'text.secondary' }} />
        </Box>
        <Box
          {...{ [DRAG_REGION_ATTR]: '' }}
          data-testid="drag-strip"
          sx={{
            flex: 1,
            alignSelf: 'stretch',
            cursor: 'default',
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
          }}
        >
          <Box sx={{ display: 'flex', alignItems: 'center', gap: '2px' }}>
            <ToolButton label="保存" onClick={() => void editor().saveActive()}>
              <SaveIcon fontSize="small" />
            </ToolButton>
            <ToolButton label="撤销" onClick={() => editor().undo()}>
              <UndoIcon fontSize="small" />
            </ToolButton>
            <ToolButton label="重做" onClick={() => editor().redo()}>
              <RedoIcon fontSize="small" />
            </ToolButton>
            <Divider orientation="vertical" flexItem sx={{ mx: '4px', my: '8px' }} />
            <ToolButton label="运行" onClick={() => PAGE_ACTIONS.run.run()}>
              <PlayArrowIcon fontSize="small" color="success" />
            </ToolButton>
            <ToolButton label="调试" onClick={() => PAGE_ACTIONS.debug.run()}>
              <BugReportIcon fontSize="small" color="warning" />
            </ToolButton>
            <ToolButton label="版本控制">
              <CallSplitIcon fontSize="small" />
            </ToolButton>
          </Box>
        </Box>
        <Box sx={{ display: 'flex', alignItems: 'center', gap: '2px' }}>
          <ToolButton label="切换主题" onClick={(e) => setThemeAnchor(e.currentTarget)}>
            {themeIcon}
          </ToolButton>
          <ToolButton label="设置" onClick={() => setCurrentPage('settings')}>
            <SettingsIcon fontSize="small" />
          </ToolButton>
          <ToolButton label="更多">
            <MoreVertIcon fontSize="small" />
          </ToolButton>
          <WindowControls />
        </Box>
      </Toolbar>
      <Menu
        anchorEl={projectAnchor}
        open={projectAnchor !== null}
        onClose={() => setProjectAnchor(null)}
        slotProps={{ paper: { sx: { ...paper, minWidth: 200 } } }}
      >
        <MenuItem sx={glassItemSx} onClick={() => void pickFolder()}>
          <ListItemIcon>
            <FolderOpenIcon sx={{ fontSize: 16 }} />
          </ListItemIcon>
          <ListItemText>打开项目...</ListItemText>
        </MenuItem>
        <MenuItem sx={glassItemSx} onClick={toWelcome}>
          <ListItemIcon>
            <HomeIcon sx={{ fontSize: 16 }} />
          </ListItemIcon>
          <ListItemText>返回欢迎页</ListItemText>
        </MenuItem>
        {others.length > 0 && <Divider sx={{ my: '2px !important' }} />}
        {others.length > 0 && (
          <MenuItem sx={{ ...glassItemSx, opacity: '0.7 !important' }} disabled>
            <ListItemIcon>
              <HistoryIcon sx={{ fontSize: 16 }} />
            </ListItemIcon>
            <ListItemText>最近项目</ListItemText>
          </MenuItem>
        )}
        {others.map((p) => (
          <MenuItem
            key={p.path}
            sx={glassItemSx}
            onClick={() => {
              setProjectAnchor(null);
              void openProjectAt(p.path);
            }}
          >
            <Box sx={{ minWidth: 0, pl: '24px' }}>
              <Typography sx={{ fontSize: '0.75rem' }}>{p.name}</Typography>
              <Typography noWrap sx={{ fontSize: '0.65rem', color: 'text.secondary', maxWidth: 320 }}>
                {p.path}
              </Typography>
            </Box>
          </MenuItem>
        ))}
      </Menu>
      <Menu
        anchorEl={themeAnchor}
        open={themeAnchor !== null}
        onClose={() => setThemeAnchor(null)}
        slotProps={{ paper: { sx: { ...paper, minWidth: 120 } } }}
      >
        {[
          ['light', '浅色', <LightModeIcon key="l" sx={{ fontSize: 16 }} />],
          ['dark', '深色', <DarkModeIcon key="d" sx={{ fontSize: 16 }} />],
          ['highContrast', '高对比度', <ContrastIcon key="h" sx={{ fontSize: 16 }} />],
        ].map(([mode, label, icon]) => (
          <MenuItem
            key={mode as string}
            sx={glassItemSx}
            selected={themeMode === mode}
            onClick={() => chooseTheme(mode as string)}
          >
            <ListItemIcon>{icon}</ListItemIcon>
            <ListItemText>{label}</ListItemText>
          </MenuItem>
        ))}
      </Menu>
    </AppBar>
  );
}

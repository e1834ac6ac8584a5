import CallSplitIcon from '@mui/icons-material/CallSplit';
import CodeIcon from '@mui/icons-material/Code';
import DashboardIcon from '@mui/icons-material/DashboardOutlined';
import EditIcon from '@mui/icons-material/EditOutlined';
import FolderIcon from '@mui/icons-material/FolderOutlined';
import HelpOutlineIcon from '@mui/icons-material/HelpOutlineOutlined';
import KeyboardIcon from '@mui/icons-material/KeyboardOutlined';
import PaletteIcon from '@mui/icons-material/PaletteOutlined';
import RocketLaunchIcon from '@mui/icons-material/RocketLaunchOutlined';
import SearchIcon from '@mui/icons-material/Search';
import SettingsIcon from '@mui/icons-material/SettingsOutlined';
import SmartToyIcon from '@mui/icons-material/SmartToyOutlined';
import TerminalIcon from '@mui/icons-material/Terminal';
import type { ReactNode } from 'react';

export type DocChapterId =
  | 'welcome'
  | 'interface'
  | 'editor'
  | 'files'
  | 'search'
  | 'terminal'
  | 'git'
  | 'ai'
  | 'vexorin'
  | 'theme'
  | 'settings'
  | 'shortcuts'
  | 'about';

export interface DocChapter {
  id: DocChapterId;
  label: string;
  icon: ReactNode;
}

const small = { fontSize: 18 } as const;

export const docChapters: DocChapter[] = [
  { id: 'welcome', label: '快速入门', icon: <RocketLaunchIcon sx={small} /> },
  { id: 'interface', label: '界面概览', icon: <DashboardIcon sx={small} /> },
  { id: 'editor', label: '编辑器', icon: <CodeIcon sx={small} /> },
  { id: 'files', label: '文件管理', icon: <FolderIcon sx={small} /> },
  { id: 'search', label: '搜索与替换', icon: <SearchIcon sx={small} /> },
  { id: 'terminal', label: '终端', icon: <TerminalIcon sx={small} /> },
  { id: 'git', label: 'Git 版本控制', icon: <CallSplitIcon sx={small} /> },
  { id: 'ai', label: 'AI 助手', icon: <SmartToyIcon sx={small} /> },
  { id: 'vexorin', label: 'VexOrin 语言', icon: <EditIcon sx={small} /> },
  { id: 'theme', label: '主题与外观', icon: <PaletteIcon sx={small} /> },
  { id: 'settings', label: '设置', icon: <SettingsIcon sx={small} /> },
  { id: 'shortcuts', label: '快捷键', icon: <KeyboardIcon sx={small} /> },
  { id: 'about', label: '关于', icon: <HelpOutlineIcon sx={small} /> },
];

// The language chapter's heading (and its search title) is longer than its entry in the list.
export function chapterTitle(id: DocChapterId): string {
  return id === 'vexorin' ? 'VexOrin 中文编程语言' : docChapters.find((c) => c.id === id)!.label;
}

import BuildIcon from '@mui/icons-material/Build';
import CallSplitIcon from '@mui/icons-material/CallSplit';
import CodeIcon from '@mui/icons-material/Code';
import ColorLensIcon from '@mui/icons-material/ColorLensOutlined';
import DeveloperModeIcon from '@mui/icons-material/DeveloperMode';
import ExtensionIcon from '@mui/icons-material/Extension';
import InfoIcon from '@mui/icons-material/InfoOutlined';
import KeyboardIcon from '@mui/icons-material/Keyboard';
import PaletteIcon from '@mui/icons-material/Palette';
import ShieldIcon from '@mui/icons-material/ShieldOutlined';
import SmartToyIcon from '@mui/icons-material/SmartToyOutlined';
import StorageIcon from '@mui/icons-material/Storage';
import TerminalIcon from '@mui/icons-material/Terminal';
import TextFieldsIcon from '@mui/icons-material/TextFields';
import type { ComponentType, ReactNode } from 'react';
import { AboutSection } from './AboutSection';
import { AgentPermissionPage } from './AgentPermissionPage';
import { AiAssistantSection } from './AiAssistantSection';
import { AppearanceSection } from './AppearanceSection';
import { DeveloperSection } from './DeveloperSection';
import { EditorSection } from './EditorSection';
import { ExtensionsSection } from './ExtensionsSection';
import { FontSection } from './FontSection';
import { GitSection } from './GitSection';
import { KeyBindingSection } from './KeyBindingSection';
import { StdlibSection } from './StdlibSection';
import { StorageSection } from './StorageSection';
import { TerminalSection } from './TerminalSection';
import { ThemeEditorSection } from './ThemeEditorSection';

export interface SettingsSectionEntry {
  id: string;
  label: string;
  icon: ReactNode;
  Section: ComponentType;
}

// The settings page's sections in the order the navigation lists them; the first is the one every opening of
// the page shows. A section joins with one row here, at its place in the order.
export const settingsSections: SettingsSectionEntry[] = [
  { id: 'appearance', label: '外观', icon: <PaletteIcon fontSize="small" />, Section: AppearanceSection },
  { id: 'themeEditor', label: '主题编辑器', icon: <ColorLensIcon fontSize="small" />, Section: ThemeEditorSection },
  { id: 'editor', label: '编辑器', icon: <CodeIcon fontSize="small" />, Section: EditorSection },
  { id: 'stdlib', label: '基本库', icon: <BuildIcon fontSize="small" />, Section: StdlibSection },
  { id: 'terminal', label: '终端', icon: <TerminalIcon fontSize="small" />, Section: TerminalSection },
  { id: 'ai', label: 'AI 助手', icon: <SmartToyIcon fontSize="small" />, Section: AiAssistantSection },
  { id: 'agent', label: 'Agent 权限', icon: <ShieldIcon fontSize="small" />, Section: AgentPermissionPage },
  { id: 'font', label: '字体', icon: <TextFieldsIcon fontSize="small" />, Section: FontSection },
  { id: 'keymap', label: '快捷键', icon: <KeyboardIcon fontSize="small" />, Section: KeyBindingSection },
  { id: 'plugins', label: '插件', icon: <ExtensionIcon fontSize="small" />, Section: ExtensionsSection },
  { id: 'git', label: 'Git', icon: <CallSplitIcon fontSize="small" />, Section: GitSection },
  { id: 'storage', label: '存储', icon: <StorageIcon fontSize="small" />, Section: StorageSection },
  { id: 'developer', label: '开发者选项', icon: <DeveloperModeIcon fontSize="small" />, Section: DeveloperSection },
  { id: 'about', label: '关于', icon: <InfoIcon fontSize="small" />, Section: AboutSection },
];

import ColorLensIcon from '@mui/icons-material/ColorLensOutlined';
import PaletteIcon from '@mui/icons-material/Palette';
import type { ComponentType, ReactNode } from 'react';
import { AppearanceSection } from './AppearanceSection';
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
];

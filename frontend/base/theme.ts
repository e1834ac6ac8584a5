// The widget theme: three built-in palettes, the user's custom themes, translucency for a background picture and
// the interface font.
import { createTheme, decomposeColor, type Theme } from '@mui/material/styles';
import { useMemo, type CSSProperties } from 'react';
import type { CustomTheme, ThemeColors } from './layoutStore';
import { useLayoutStore } from './layoutStore';

interface Palette {
  mode: 'light' | 'dark';
  primary: { main: string; light?: string; dark?: string };
  secondary: { main: string };
  background: { default: string; paper: string };
  divider: string;
  text: { primary: string; secondary: string };
}

export const BUILT_IN_PALETTES: Record<'light' | 'dark' | 'highContrast', Palette> = {
  light: {
    mode: 'light',
    primary: { main: '#1976d2', light: '#42a5f5', dark: '#1565c0' },
    secondary: { main: '#7c4dff' },
    background: { default: '#f5f5f5', paper: '#ffffff' },
    divider: '#e0e0e0',
    text: { primary: '#1e1e1e', secondary: '#616161' },
  },
  dark: {
    mode: 'dark',
    primary: { main: '#569cd6', light: '#9cdcfe', dark: '#264f78' },
    secondary: { main: '#c586c0' },
    background: { default: '#1e1e1e', paper: '#252526' },
    divider: '#3c3c3c',
    text: { primary: '#cccccc', secondary: '#858585' },
  },
  highContrast: {
    mode: 'dark',
    primary: { main: '#6fc3df', light: '#9cdcfe', dark: '#264f78' },
    secondary: { main: '#f48fb1' },
    background: { default: '#000000', paper: '#0a0a0a' },
    divider: '#6fc3df',
    text: { primary: '#ffffff', secondary: '#d4d4d4' },
  },
};

const isBuiltIn = (mode: string): mode is keyof typeof BUILT_IN_PALETTES =>
  Object.prototype.hasOwnProperty.call(BUILT_IN_PALETTES, mode);

// True for a colour text the widget library can compute with (hex, rgb[a], hsl[a], color()).
export function isReadableColor(value: unknown): value is string {
  if (typeof value !== 'string') return false;
  const text = value.trim();
  if (text.startsWith('#') && !/^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.test(text)) return false;
  try {
    const c = decomposeColor(text);
    return c.values.length >= 3 && c.values.every((v) => Number.isFinite(v));
  } catch {
    return false;
  }
}

// A custom theme's palette. A colour the library cannot read keeps the base mode's built-in colour, so that a
// mistyped or imported value never stops the page from rendering.
// A base mode other than "dark" (an imported "blue") builds a light palette, as the theme editor labels it.
function customPalette(theme: CustomTheme): Palette {
  const mode = theme.baseMode === 'dark' ? 'dark' : 'light';
  const base = BUILT_IN_PALETTES[mode];
  const colors: Partial<ThemeColors> = theme.colors ?? {};
  const pick = (value: unknown, fallback: string) => (isReadableColor(value) ? value.trim() : fallback);
  return {
    mode,
    primary: { main: pick(colors.primary, base.primary.main) },
    secondary: { main: pick(colors.secondary, base.secondary.main) },
    background: {
      default: pick(colors.background, base.background.default),
      paper: pick(colors.paper, base.background.paper),
    },
    divider: pick(colors.divider, base.divider),
    text: {
      primary: pick(colors.textPrimary, base.text.primary),
      secondary: pick(colors.textSecondary, base.text.secondary),
    },
  };
}

// "#rrggbb" with an alpha as "rgba(r, g, b, a)"; other forms stay as they are.
export function hexWithAlpha(color: string, alpha: number): string {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color);
  if (!m) return color;
  return `rgba(${[m[1], m[2], m[3]].map((h) => parseInt(h, 16)).join(', ')}, ${alpha})`;
}

export function resolvePalette(themeMode: string, customThemes: CustomTheme[] | undefined): Palette {
  if (isBuiltIn(themeMode)) return BUILT_IN_PALETTES[themeMode];
  const custom = (customThemes ?? []).find((t) => t && t.id === themeMode);
  return custom ? customPalette(custom) : BUILT_IN_PALETTES.dark;
}

export function fontFamilyList(family: string): string {
  return `'${family}', 'Noto Sans SC', sans-serif`;
}

export function buildAppTheme(
  themeMode: string,
  customThemes?: CustomTheme[],
  backgroundAlpha?: number,
  uiFontFamily?: string,
  uiFontSize?: number,
): Theme {
  const alpha = backgroundAlpha ?? 1;
  const chosen = resolvePalette(themeMode, customThemes);
  const palette: Palette = {
    ...chosen,
    background:
      alpha < 1
        ? {
            default: hexWithAlpha(chosen.background.default, alpha),
            paper: hexWithAlpha(chosen.background.paper, alpha),
          }
        : chosen.background,
  };
  const useGiven =
    (typeof uiFontFamily === 'string' && uiFontFamily !== '') || (typeof uiFontSize === 'number' && uiFontSize !== 0);
  const family = useGiven ? (uiFontFamily ?? 'Inter') : 'Inter';
  const size = useGiven ? uiFontSize || 13 : 13;
  return createTheme({
    palette,
    typography: {
      fontFamily: fontFamilyList(family),
      fontSize: size,
      button: { textTransform: 'none', fontWeight: 500 },
    },
    shape: { borderRadius: 4 },
    spacing: 4,
    components: {
      MuiCssBaseline: { styleOverrides: { body: { overflow: 'hidden' } } },
      MuiIconButton: { defaultProps: { size: 'small' }, styleOverrides: { root: { borderRadius: 4 } } },
      MuiTooltip: { defaultProps: { arrow: true, enterDelay: 500 } },
      MuiTab: { styleOverrides: { root: { minHeight: 32, padding: '4px 12px', fontSize: '0.8125rem' } } },
      MuiTabs: { styleOverrides: { root: { minHeight: 32 }, indicator: { height: 2 } } },
    },
  });
}

// Only "light" counts as light for the acrylic, scrollbar, selection and code-editor colours.
export const isDarkMode = (themeMode: string): boolean => themeMode !== 'light';

export function acrylicStyle(enabled: boolean, blur: number, opacity: number, themeMode: string): CSSProperties {
  if (!enabled) return {};
  const filter = `blur(${blur}px) saturate(1.2)`;
  return {
    backgroundColor: isDarkMode(themeMode) ? `rgba(30, 30, 30, ${opacity})` : `rgba(255, 255, 255, ${opacity})`,
    backdropFilter: filter,
    WebkitBackdropFilter: filter,
  };
}

export function useAcrylicStyle(): CSSProperties {
  const enabled = useLayoutStore((s) => s.acrylicEnabled);
  const blur = useLayoutStore((s) => s.acrylicBlur);
  const opacity = useLayoutStore((s) => s.acrylicOpacity);
  const themeMode = useLayoutStore((s) => s.themeMode);
  return useMemo(() => acrylicStyle(enabled, blur, opacity, themeMode), [enabled, blur, opacity, themeMode]);
}

import { describe, expect, test } from 'vitest';
import type { CustomTheme } from './layoutStore';
import { acrylicStyle, buildAppTheme, hexWithAlpha, isDarkMode } from './theme';

const custom = (colors: Partial<CustomTheme['colors']>, baseMode = 'dark'): CustomTheme => ({
  id: 'custom-1',
  name: 'Mine',
  baseMode,
  colors: {
    primary: '#ff0000',
    secondary: '#00ff00',
    background: '#101010',
    paper: '#202020',
    divider: '#303030',
    textPrimary: '#eeeeee',
    textSecondary: '#aaaaaa',
    ...colors,
  },
});

describe('palettes', () => {
  test.each([
    ['light', [], 'light', '#1976d2', '#f5f5f5', '#ffffff'],
    ['dark', [], 'dark', '#569cd6', '#1e1e1e', '#252526'],
    ['highContrast', [], 'dark', '#6fc3df', '#000000', '#0a0a0a'],
    ['custom-missing', [], 'dark', '#569cd6', '#1e1e1e', '#252526'],
    ['custom-1', [custom({}, 'light')], 'light', '#ff0000', '#101010', '#202020'],
  ] as const)('%s', (mode, themes, paletteMode, primary, bg, paper) => {
    const t = buildAppTheme(mode, [...themes]);
    expect(t.palette.mode).toBe(paletteMode);
    expect(t.palette.primary.main).toBe(primary);
    expect(t.palette.background).toEqual({ default: bg, paper });
  });

  test('an unreadable custom colour keeps the base mode colour and the theme still builds', () => {
    const bad = custom({
      primary: 'not-a-colour',
      paper: '#12',
      divider: '',
      textPrimary: 'rgb(1, 2)',
      secondary: '#abcdef',
    });
    const t = buildAppTheme('custom-1', [bad]);
    expect(t.palette.primary.main).toBe('#569cd6');
    expect(t.palette.background.paper).toBe('#252526');
    expect(t.palette.divider).toBe('#3c3c3c');
    expect(t.palette.text.primary).toBe('#cccccc');
    expect(t.palette.secondary.main).toBe('#abcdef');
    const light = buildAppTheme('custom-1', [{ ...bad, baseMode: 'light' }]);
    expect(light.palette.primary.main).toBe('#1976d2');
  });

  test('an imported base mode other than dark builds a light palette, as its card says', () => {
    expect(buildAppTheme('custom-1', [custom({}, 'blue')]).palette.mode).toBe('light');
  });

  test('a custom theme with a light base counts as dark for the shell colours', () => {
    expect(isDarkMode('custom-1')).toBe(true);
    expect(isDarkMode('highContrast')).toBe(true);
    expect(isDarkMode('light')).toBe(false);
  });
});

describe('background translucency', () => {
  test('only the two backgrounds become translucent', () => {
    const t = buildAppTheme('dark', [], 0.85);
    expect(t.palette.background).toEqual({ default: 'rgba(30, 30, 30, 0.85)', paper: 'rgba(37, 37, 38, 0.85)' });
    expect(t.palette.divider).toBe('#3c3c3c');
  });

  test.each([undefined, 1])('alpha %s leaves the colours exactly as defined', (alpha) => {
    expect(buildAppTheme('dark', [], alpha).palette.background.default).toBe('#1e1e1e');
  });

  test('only six-digit hex colours are converted', () => {
    expect(hexWithAlpha('#1e1e1e', 0.5)).toBe('rgba(30, 30, 30, 0.5)');
    expect(hexWithAlpha('rgb(1, 2, 3)', 0.5)).toBe('rgb(1, 2, 3)');
  });
});

describe('typography and shared options', () => {
  test.each([
    ['Segoe UI', 13, "'Segoe UI', 'Noto Sans SC', sans-serif", 13],
    ['', 15, "'', 'Noto Sans SC', sans-serif", 15],
    [undefined, undefined, "'Inter', 'Noto Sans SC', sans-serif", 13],
    ['', 0, "'Inter', 'Noto Sans SC', sans-serif", 13],
  ] as const)('family %j size %j', (family, size, list, expectedSize) => {
    const t = buildAppTheme('dark', [], undefined, family, size);
    expect(t.typography.fontFamily).toBe(list);
    expect(t.typography.fontSize).toBe(expectedSize);
  });

  test('spacing is 4 px, corners 4 px, buttons keep their case', () => {
    const t = buildAppTheme('dark');
    expect(t.spacing(2)).toBe('8px');
    expect(t.shape.borderRadius).toBe(4);
    expect(t.typography.button.textTransform).toBe('none');
  });
});

describe('acrylic', () => {
  test.each([
    [false, 'dark', {}],
    [true, 'light', { backgroundColor: 'rgba(255, 255, 255, 0.8)' }],
    [true, 'dark', { backgroundColor: 'rgba(30, 30, 30, 0.8)' }],
    [true, 'custom-1', { backgroundColor: 'rgba(30, 30, 30, 0.8)' }],
  ] as const)('enabled %s in %s', (enabled, mode, expected) => {
    const style = acrylicStyle(enabled, 12, 0.8, mode);
    expect(style).toMatchObject(expected);
    if (enabled) expect(style.backdropFilter).toBe('blur(12px) saturate(1.2)');
  });
});

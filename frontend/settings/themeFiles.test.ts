import { describe, expect, test } from 'vitest';
import type { CustomTheme } from '../base/layoutStore';
import {
  allThemesFileText,
  copyThemeRecord,
  createThemeRecord,
  defaultThemeColors,
  IMPORT_NOTHING_FOUND,
  IMPORT_PARSE_ERROR,
  importThemes,
  newThemeId,
  themeFileName,
  themeFileText,
} from './themeFiles';

const NOW = 1750000000000;
const DARK = defaultThemeColors('dark');
const sea: CustomTheme = {
  id: 'custom-1',
  name: '海',
  baseMode: 'light',
  colors: { ...defaultThemeColors('light'), primary: '#0088cc' },
};

describe('export files', () => {
  test('one theme: name, mode and colours in order, two-space indent, no id, no final newline', () => {
    expect(themeFileText(sea)).toBe(
      '{\n' +
        '  "name": "海",\n' +
        '  "baseMode": "light",\n' +
        '  "colors": {\n' +
        '    "primary": "#0088cc",\n' +
        '    "secondary": "#7c4dff",\n' +
        '    "background": "#f5f5f5",\n' +
        '    "paper": "#ffffff",\n' +
        '    "divider": "#e0e0e0",\n' +
        '    "textPrimary": "#1e1e1e",\n' +
        '    "textSecondary": "#616161"\n' +
        '  }\n' +
        '}',
    );
  });

  test('all themes: an array of the same objects in list order; extra colours travel along', () => {
    const extra = { ...sea, id: 'custom-2', name: 'B', colors: { ...DARK, accent: '#123456' } };
    const text = allThemesFileText([sea, extra]);
    expect(text.startsWith('[\n  {\n    "name": "海",')).toBe(true);
    expect(text.endsWith('\n]')).toBe(true);
    const back = JSON.parse(text);
    expect(back.map((t: Record<string, unknown>) => Object.keys(t))).toEqual([
      ['name', 'baseMode', 'colors'],
      ['name', 'baseMode', 'colors'],
    ]);
    expect(Object.keys(back[1].colors).at(-1)).toBe('accent');
  });

  test('an exported file imports back as the same theme under a new id', () => {
    const [again] = importThemes(themeFileText(sea), NOW, [sea.id]).themes;
    expect(again).toEqual({ ...sea, id: `custom-${NOW}-0` });
  });
});

describe('import candidates', () => {
  const colours = { primary: '#ff0000' };
  test.each<[string, unknown, Array<Partial<CustomTheme>>, string | null]>([
    ['not JSON', '{name:', [], IMPORT_PARSE_ERROR],
    ['an empty array', [], [], IMPORT_NOTHING_FOUND],
    ['a number', 5, [], IMPORT_NOTHING_FOUND],
    ['a string', 'theme', [], IMPORT_NOTHING_FOUND],
    ['no mode', { name: 'a', colors: colours }, [], IMPORT_NOTHING_FOUND],
    ['no name', { baseMode: 'dark', colors: colours }, [], IMPORT_NOTHING_FOUND],
    ['no colours', { name: 'a', baseMode: 'dark' }, [], IMPORT_NOTHING_FOUND],
    ['empty name', { name: '', baseMode: 'dark', colors: colours }, [], IMPORT_NOTHING_FOUND],
    ['zero colours', { name: 'a', baseMode: 'dark', colors: 0 }, [], IMPORT_NOTHING_FOUND],
    [
      'a light theme with only primary takes the dark defaults for the rest',
      { name: '亮', baseMode: 'light', colors: colours },
      [{ name: '亮', baseMode: 'light', colors: { ...DARK, primary: '#ff0000' } }],
      null,
    ],
    [
      'an unknown mode is kept as it is',
      { name: 'b', baseMode: 'blue', colors: colours },
      [{ baseMode: 'blue' }],
      null,
    ],
    [
      'members other than the three are dropped, an id in the file is never used',
      { id: 'custom-9', name: 'c', baseMode: 'dark', colors: colours, extra: 1 },
      [{ id: `custom-${NOW}-0`, name: 'c' }],
      null,
    ],
    [
      'further colours stay after the seven',
      { name: 'd', baseMode: 'dark', colors: { accent: '#010203' } },
      [{ colors: { ...DARK, accent: '#010203' } as CustomTheme['colors'] }],
      null,
    ],
    [
      'colours that are not an object lay nothing over the defaults',
      { name: 'e', baseMode: 'dark', colors: 'red' },
      [{ colors: DARK }],
      null,
    ],
    [
      'a name or mode that is not text is kept as its JSON text',
      { name: 42, baseMode: { m: 1 }, colors: colours },
      [{ name: '42', baseMode: '{"m":1}' }],
      null,
    ],
    [
      'an array: valid ones take positions 0, 1, 2 among those taken',
      [
        { name: 'x', baseMode: 'dark', colors: colours },
        { name: 'skipped' },
        { name: 'y', baseMode: 'light', colors: colours },
        { name: 'z', baseMode: 'dark', colors: colours },
      ],
      [
        { id: `custom-${NOW}-0`, name: 'x' },
        { id: `custom-${NOW}-1`, name: 'y' },
        { id: `custom-${NOW}-2`, name: 'z' },
      ],
      null,
    ],
    [
      'a null ends the file as unreadable and keeps what came before',
      [{ name: 'x', baseMode: 'dark', colors: colours }, null, { name: 'y', baseMode: 'dark', colors: colours }],
      [{ name: 'x' }],
      IMPORT_PARSE_ERROR,
    ],
  ])('%s', (_name, file, expected, message) => {
    const text = typeof file === 'string' && file.startsWith('{') ? file : JSON.stringify(file);
    const result = importThemes(text, NOW);
    expect(result.message).toBe(message);
    expect(result.themes).toHaveLength(expected.length);
    result.themes.forEach((t, i) => expect(t).toMatchObject(expected[i]));
  });

  test('ids of a file never repeat ids in use', () => {
    const file = JSON.stringify({ name: 'x', baseMode: 'dark', colors: { primary: '#000000' } });
    const { themes } = importThemes(file, NOW, [`custom-${NOW}-0`]);
    expect(themes[0].id).toBe(`custom-${NOW + 1}-0`);
  });
});

describe('new themes', () => {
  test('made from a mode: "我的主题" with a fresh copy of that mode’s colours', () => {
    const t = createThemeRecord('light', 'custom-5');
    expect(t).toEqual({ id: 'custom-5', name: '我的主题', baseMode: 'light', colors: defaultThemeColors('light') });
    t.colors.primary = '#000000';
    expect(defaultThemeColors('light').primary).toBe('#1976d2');
  });

  test('a copy is named "… 副本" and owns its colours', () => {
    const c = copyThemeRecord(sea, 'custom-6');
    expect(c).toMatchObject({ id: 'custom-6', name: '海 副本', baseMode: 'light' });
    expect(c.colors).not.toBe(sea.colors);
    expect(c.colors).toEqual(sea.colors);
  });

  test('a second theme in the same millisecond takes the next one', () => {
    expect(newThemeId(NOW, [])).toBe(`custom-${NOW}`);
    expect(newThemeId(NOW, [`custom-${NOW}`, `custom-${NOW + 1}`])).toBe(`custom-${NOW + 2}`);
  });
});

describe('export file name', () => {
  test.each([
    ['我的主题', '我的主题.vexorin-theme.json'],
    ['a/b\\c', 'a_b_c.vexorin-theme.json'],
    ['nul\u0000x\ny', 'nul_x_y.vexorin-theme.json'],
    ['..', '未命名主题.vexorin-theme.json'],
    ['.', '未命名主题.vexorin-theme.json'],
    ['../../etc/passwd', '_.._etc_passwd.vexorin-theme.json'],
    ['.hidden', 'hidden.vexorin-theme.json'],
    ['   ', '未命名主题.vexorin-theme.json'],
    ['', '未命名主题.vexorin-theme.json'],
  ])('%j saves as %j', (name, file) => {
    expect(themeFileName(name)).toBe(file);
  });

  test('a long name is cut to fit 255 bytes whole, never inside a character', () => {
    const name = themeFileName('主'.repeat(200));
    expect(new TextEncoder().encode(name).length).toBeLessThanOrEqual(255);
    expect(name).toBe('主'.repeat(78) + '.vexorin-theme.json');
  });
});

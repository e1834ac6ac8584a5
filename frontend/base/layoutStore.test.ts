import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import {
  createLayoutStore,
  defaultLayout,
  LAYOUT_STORAGE_KEY,
  restoreLayout,
  serializeLayout,
  type CustomTheme,
} from './layoutStore';

const golden = readFileSync(join(__dirname, 'testdata', 'layout-defaults.json'), 'utf8');
const record = (state: Record<string, unknown>, version: unknown = 0) => JSON.stringify({ state, version });
const theme = (id: string): CustomTheme => ({
  id,
  name: id,
  baseMode: 'dark',
  colors: {
    primary: '#111111',
    secondary: '#222222',
    background: '#333333',
    paper: '#444444',
    divider: '#555555',
    textPrimary: '#666666',
    textSecondary: '#777777',
  },
});

beforeEach(() => localStorage.clear());

describe('stored record', () => {
  test('the defaults are written byte for byte as the golden record', () => {
    expect(serializeLayout(defaultLayout())).toBe(golden);
  });

  test('every action rewrites the whole record, also a change of the page that is not stored', () => {
    const store = createLayoutStore(defaultLayout());
    expect(localStorage.getItem(LAYOUT_STORAGE_KEY)).toBeNull();
    store.getState().setCurrentPage('editor');
    expect(localStorage.getItem(LAYOUT_STORAGE_KEY)).toBe(golden);
    store.getState().setThemeMode('light');
    const stored = JSON.parse(localStorage.getItem(LAYOUT_STORAGE_KEY)!);
    expect(Object.keys(stored)).toEqual(['state', 'version']);
    expect(stored.state.themeMode).toBe('light');
    expect(stored.state).not.toHaveProperty('currentPage');
  });

  test('a direct replacement of the state writes a uiScale limited to its range', () => {
    const store = createLayoutStore(defaultLayout());
    store.setState({ appearanceSettings: { ...store.getState().appearanceSettings, uiScale: 400 } });
    expect(store.getState().appearanceSettings.uiScale).toBe(400);
    expect(JSON.parse(localStorage.getItem(LAYOUT_STORAGE_KEY)!).state.appearanceSettings.uiScale).toBe(200);
  });
});

describe('restoring', () => {
  const d = defaultLayout();
  test.each([
    ['absent record', null, d],
    ['not JSON', '{oops', d],
    ['foreign version', record({ themeMode: 'light' }, 1), d],
    ['version missing', JSON.stringify({ state: { themeMode: 'light' } }), d],
    ['only the theme', record({ themeMode: 'light' }), { ...d, themeMode: 'light' }],
    [
      'one editor member',
      record({ editorSettings: { tabSize: 4 } }),
      { ...d, editorSettings: { ...d.editorSettings, tabSize: 4 } },
    ],
    [
      'font, appearance, developer and terminal merge member by member',
      record({
        fontSettings: { uiFontSize: 15 },
        appearanceSettings: { backgroundBlur: 8 },
        developerSettings: {},
        terminalSettings: { scrollback: 500 },
      }),
      {
        ...d,
        fontSettings: { ...d.fontSettings, uiFontSize: 15 },
        appearanceSettings: { ...d.appearanceSettings, backgroundBlur: 8 },
        terminalSettings: { ...d.terminalSettings, scrollback: 500 },
      },
    ],
    [
      'a panel keeps its stored members; a missing one takes its default',
      record({ leftSidebar: { visible: false, width: 300 } }),
      { ...d, leftSidebar: { visible: false, width: 300, collapsed: false } },
    ],
    [
      'custom themes are taken whole',
      record({ customThemes: [theme('custom-a')] }),
      { ...d, customThemes: [theme('custom-a')] },
    ],
    ['an empty key list keeps the 30 defaults', record({ keyBindings: [] }), d],
    [
      'a short key list is not completed',
      record({ keyBindings: d.keyBindings.slice(0, 29) }),
      { ...d, keyBindings: d.keyBindings.slice(0, 29) },
    ],
    ['unknown members and the page are ignored', record({ currentPage: 'editor', somethingNew: 1 }), d],
    [
      'values are not limited on restore',
      record({ appearanceSettings: { uiScale: 250 } }),
      { ...d, appearanceSettings: { ...d.appearanceSettings, uiScale: 250 } },
    ],
  ])('%s', (_name, text, expected) => {
    expect(restoreLayout(text)).toEqual(expected);
  });

  test.each<[string, Record<string, unknown>, Partial<ReturnType<typeof defaultLayout>>, string[]]>([
    ['custom themes as an object', { customThemes: {} }, {}, ['customThemes']],
    ['custom themes as a text', { customThemes: 'x' }, {}, ['customThemes']],
    ['custom themes of no themes', { customThemes: [null, 1] }, {}, ['customThemes.0', 'customThemes.1']],
    [
      'a custom theme without a name, beside a good one',
      { customThemes: [{ id: 'c1' }, theme('c2')], themeMode: 'c2' },
      { customThemes: [theme('c2')], themeMode: 'c2' },
      ['customThemes.0'],
    ],
    [
      'a custom theme with colours that are no texts keeps the others',
      { customThemes: [{ ...theme('c3'), colors: { ...theme('c3').colors, primary: 5 } }] },
      { customThemes: [{ ...theme('c3'), colors: { ...theme('c3').colors, primary: undefined } as never }] },
      ['customThemes.0.colors.primary'],
    ],
    ['the bottom panel as null', { bottomPanel: null }, {}, ['bottomPanel']],
    [
      'a panel member of the wrong type',
      { bottomPanel: { visible: false, height: 'tall' } },
      { bottomPanel: { ...d.bottomPanel, visible: false } },
      ['bottomPanel.height'],
    ],
    [
      'key bindings of no rows',
      { keyBindings: [1, 'x', null] },
      {},
      ['keyBindings.0', 'keyBindings.1', 'keyBindings.2'],
    ],
    [
      'a key binding row among bad ones',
      { keyBindings: [d.keyBindings[3], { action: 'save' }] },
      { keyBindings: [d.keyBindings[3]] },
      ['keyBindings.1'],
    ],
    [
      'a settings member of the wrong type',
      { appearanceSettings: { uiScale: 'big', showStatusBar: false } },
      { appearanceSettings: { ...d.appearanceSettings, showStatusBar: false } },
      ['appearanceSettings.uiScale'],
    ],
    [
      'font settings of wrong types',
      { fontSettings: { fontSize: '14px', lineHeight: null, ligatures: 'yes', fontFamily: 3, uiFontSize: 15 } },
      { fontSettings: { ...d.fontSettings, uiFontSize: 15 } },
      ['fontSettings.fontSize', 'fontSettings.lineHeight', 'fontSettings.ligatures', 'fontSettings.fontFamily'],
    ],
    [
      'editor settings as a list',
      { editorSettings: [4], themeMode: 'light' },
      { themeMode: 'light' },
      ['editorSettings'],
    ],
    ['a theme that names no theme', { themeMode: 'custom-gone' }, {}, ['themeMode']],
    ['a theme of the wrong type', { themeMode: 7, acrylicBlur: 20 }, { acrylicBlur: 20 }, ['themeMode']],
  ])('a damaged member: %s', (_name, state, changed, named) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    try {
      expect(restoreLayout(record(state))).toEqual({ ...d, ...changed });
      const members = warn.mock.calls.map((c) => /vexorin-layout\.(\S+) /.exec(String(c[0]))?.[1]);
      expect(members.sort()).toEqual([...named].sort());
    } finally {
      warn.mockRestore();
    }
  });

  test('a store created over a stored record starts from it', () => {
    localStorage.setItem(LAYOUT_STORAGE_KEY, record({ bottomActiveTab: 'problems' }));
    const store = createLayoutStore();
    expect(store.getState().bottomActiveTab).toBe('problems');
    expect(store.getState().currentPage).toBe('welcome');
  });
});

describe('actions', () => {
  test.each([
    [
      'left sidebar',
      (s: ReturnType<typeof mk>) => s.setLeftSidebarWidth,
      (v: ReturnType<typeof defaultLayout>) => v.leftSidebar.width,
      [
        [100, 180],
        [900, 500],
        [333, 333],
      ],
    ],
    [
      'right sidebar',
      (s: ReturnType<typeof mk>) => s.setRightSidebarWidth,
      (v: ReturnType<typeof defaultLayout>) => v.rightSidebar.width,
      [
        [10, 150],
        [401, 400],
        [200, 200],
      ],
    ],
    [
      'bottom panel',
      (s: ReturnType<typeof mk>) => s.setBottomPanelHeight,
      (v: ReturnType<typeof defaultLayout>) => v.bottomPanel.height,
      [
        [50, 100],
        [600, 500],
        [250, 250],
      ],
    ],
    [
      'ui scale',
      (s: ReturnType<typeof mk>) => (v: number) => s.setAppearanceSettings({ uiScale: v }),
      (v: ReturnType<typeof defaultLayout>) => v.appearanceSettings.uiScale,
      [
        [10, 50],
        [300, 200],
        [120, 120],
      ],
    ],
  ] as const)('%s is limited to its range', (_name, action, read, cases) => {
    for (const [given, expected] of cases) {
      const store = createLayoutStore(defaultLayout());
      action(store.getState())(given);
      expect(read(store.getState())).toBe(expected);
    }
  });

  test('choosing the active side panel again hides its sidebar, a third time shows it', () => {
    const s = mkStore();
    s.getState().setRightActivePanel('outline');
    expect(s.getState().rightSidebar.visible).toBe(false);
    s.getState().setRightActivePanel('outline');
    expect(s.getState().rightSidebar.visible).toBe(true);
    s.getState().toggleRightSidebar();
    s.getState().setRightActivePanel('ai');
    expect(s.getState()).toMatchObject({ rightActivePanel: 'ai', rightSidebar: { visible: true } });
    s.getState().setLeftActivePanel('git');
    expect(s.getState()).toMatchObject({ leftActivePanel: 'git', leftSidebar: { visible: true } });
  });

  test('a bottom tab shows a hidden panel and never hides a visible one', () => {
    const s = mkStore();
    s.getState().toggleBottomPanel();
    s.getState().setBottomActiveTab('problems');
    expect(s.getState()).toMatchObject({ bottomActiveTab: 'problems', bottomPanel: { visible: true } });
    s.getState().setBottomActiveTab('problems');
    expect(s.getState().bottomPanel.visible).toBe(true);
  });

  test('custom themes: update merges colours, deleting the active one falls back to dark', () => {
    const s = mkStore();
    s.getState().addCustomTheme(theme('custom-a'));
    s.getState().addCustomTheme(theme('custom-b'));
    s.getState().updateCustomTheme('custom-a', { name: 'A', colors: { primary: '#abcdef' } });
    expect(s.getState().customThemes[0]).toEqual({
      ...theme('custom-a'),
      name: 'A',
      colors: { ...theme('custom-a').colors, primary: '#abcdef' },
    });
    const before = s.getState().customThemes;
    s.getState().updateCustomTheme('custom-zzz', { name: 'Z' });
    expect(s.getState().customThemes).toBe(before);
    s.getState().setThemeMode('custom-a');
    s.getState().deleteCustomTheme('custom-b');
    expect(s.getState().themeMode).toBe('custom-a');
    s.getState().deleteCustomTheme('custom-a');
    expect(s.getState().themeMode).toBe('dark');
    expect(s.getState().customThemes).toEqual([]);
  });

  test('key bindings: one row reset keeps the others, reset all restores the defaults', () => {
    const s = mkStore();
    s.getState().updateKeyBinding('save', 'Ctrl + Alt + S');
    s.getState().updateKeyBinding('undo', 'Alt + Z');
    s.getState().resetKeyBinding('save');
    expect(s.getState().keyBindings.find((k) => k.action === 'save')!.keys).toBe('Ctrl + S');
    expect(s.getState().keyBindings.find((k) => k.action === 'undo')!.keys).toBe('Alt + Z');
    s.getState().resetAllKeyBindings();
    expect(s.getState().keyBindings).toEqual(defaultLayout().keyBindings);
  });

  test('records are replaced, never changed in place', () => {
    const s = mkStore();
    const editor = s.getState().editorSettings;
    const left = s.getState().leftSidebar;
    s.getState().setEditorSettings({ wordWrap: true });
    s.getState().setLeftSidebarWidth(300);
    expect(editor.wordWrap).toBe(false);
    expect(left.width).toBe(260);
    expect(s.getState().editorSettings).not.toBe(editor);
  });
});

function mkStore() {
  return createLayoutStore(defaultLayout());
}
function mk() {
  return mkStore().getState();
}

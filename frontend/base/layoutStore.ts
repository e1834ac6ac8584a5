// The page's layout-and-settings store, kept in local storage under "vexorin-layout".
import { create } from 'zustand';
import {
  boolean,
  entry,
  list,
  number,
  optional,
  readStoredMembers,
  record,
  settings,
  text,
  type Members,
  type Reader,
} from './storedMembers';
import { parseStoredState, readStoredRecord, storedRecordText, writeStoredText } from './storedRecord';

export type PageId = 'welcome' | 'editor' | 'settings' | 'docs';

export interface PanelState {
  visible: boolean;
  width: number;
  height?: number;
  collapsed: boolean;
}

export interface EditorSettings {
  tabSize: number;
  indentType: string;
  autoSave: boolean;
  showLineNumbers: boolean;
  wordWrap: boolean;
  bracketPairHighlight: boolean;
  cursorStyle: string;
  cursorBlink: boolean;
  minimap: boolean;
  minimapScale: number;
  smoothScrolling: string;
  scrollBeyondLastLine: boolean;
  renderWhitespace: boolean;
  autoCloseBrackets: boolean;
  autoCloseQuotes: boolean;
  highlightActiveLine: boolean;
  matchBrackets: boolean;
  hideStdlibDiagnostics: boolean;
  stdlibProtection: boolean;
}

export interface FontSettings {
  fontFamily: string;
  fontSize: number;
  lineHeight: number;
  ligatures: boolean;
  fontWeight: number;
  letterSpacing: number;
  uiFontFamily: string;
  uiFontSize: number;
  terminalFontFamily: string;
  terminalFontSize: number;
  terminalLineHeight: number;
  fontSmoothing: string;
}

export interface AppearanceSettings {
  uiScale: number;
  showMenuBar: boolean;
  showStatusBar: boolean;
  enableAnimations: boolean;
  backgroundOpacity: number;
  backgroundBlur: number;
}

export interface TerminalSettings {
  defaultShell: string;
  cursorStyle: string;
  cursorBlink: boolean;
  scrollback: number;
  copyOnSelect: boolean;
  rightClickPaste: boolean;
  bellSound: boolean;
  enableLigatures: boolean;
}

export interface DeveloperSettings {
  terminalDebugLog: boolean;
}

export interface ThemeColors {
  primary: string;
  secondary: string;
  background: string;
  paper: string;
  divider: string;
  textPrimary: string;
  textSecondary: string;
}

export interface CustomTheme {
  id: string;
  name: string;
  // "dark" or "light"; an imported theme keeps the text its file gave, which counts as light.
  baseMode: string;
  colors: ThemeColors;
}

export interface KeyBinding {
  action: string;
  label: string;
  keys: string;
  defaultKeys: string;
}

export interface LayoutData {
  currentPage: PageId;
  themeMode: string;
  acrylicEnabled: boolean;
  acrylicBlur: number;
  acrylicOpacity: number;
  gpuAcceleration: boolean;
  leftSidebar: PanelState;
  leftActivePanel: string;
  rightSidebar: PanelState;
  rightActivePanel: string;
  bottomPanel: PanelState;
  bottomActiveTab: string;
  editorSettings: EditorSettings;
  fontSettings: FontSettings;
  appearanceSettings: AppearanceSettings;
  customThemes: CustomTheme[];
  keyBindings: KeyBinding[];
  developerSettings: DeveloperSettings;
  terminalSettings: TerminalSettings;
  surveyPopupEnabled: boolean;
}

export interface LayoutActions {
  setCurrentPage(page: PageId): void;
  setThemeMode(mode: string): void;
  setAcrylicEnabled(value: boolean): void;
  setAcrylicBlur(value: number): void;
  setAcrylicOpacity(value: number): void;
  setGpuAcceleration(value: boolean): void;
  setLeftActivePanel(panel: string): void;
  setLeftSidebarWidth(px: number): void;
  toggleLeftSidebar(): void;
  setRightActivePanel(panel: string): void;
  setRightSidebarWidth(px: number): void;
  toggleRightSidebar(): void;
  setBottomActiveTab(tab: string): void;
  setBottomPanelHeight(px: number): void;
  toggleBottomPanel(): void;
  setEditorSettings(changes: Partial<EditorSettings>): void;
  setFontSettings(changes: Partial<FontSettings>): void;
  setAppearanceSettings(changes: Partial<AppearanceSettings>): void;
  setDeveloperSettings(changes: Partial<DeveloperSettings>): void;
  setTerminalSettings(changes: Partial<TerminalSettings>): void;
  addCustomTheme(theme: CustomTheme): void;
  updateCustomTheme(
    id: string,
    changes: Partial<Omit<CustomTheme, 'colors'>> & { colors?: Partial<ThemeColors> },
  ): void;
  deleteCustomTheme(id: string): void;
  updateKeyBinding(action: string, keys: string): void;
  resetKeyBinding(action: string): void;
  resetAllKeyBindings(): void;
  setSurveyPopupEnabled(value: boolean): void;
}

export type LayoutState = LayoutData & LayoutActions;

export const LAYOUT_STORAGE_KEY = 'vexorin-layout';

const DEFAULT_KEY_ROWS: Array<[string, string, string]> = [
  ['save', '保存文件', 'Ctrl + S'],
  ['undo', '撤销', 'Ctrl + Z'],
  ['redo', '重做', 'Ctrl + Shift + Z'],
  ['find', '查找', 'Ctrl + F'],
  ['findNext', '查找下一个', 'F3'],
  ['findPrev', '查找上一个', 'Shift + F3'],
  ['replace', '替换', 'Ctrl + H'],
  ['commandPalette', '命令面板', 'Ctrl + Shift + P'],
  ['toggleTerminal', '切换终端', 'Ctrl + `'],
  ['toggleSidebar', '切换侧边栏', 'Ctrl + B'],
  ['run', '运行', 'F5'],
  ['debug', '调试', 'F9'],
  ['selectAll', '全选', 'Ctrl + A'],
  ['cut', '剪切', 'Ctrl + X'],
  ['copy', '复制', 'Ctrl + C'],
  ['paste', '粘贴', 'Ctrl + V'],
  ['deleteLine', '删除行', 'Ctrl + Shift + K'],
  ['duplicateLine', '复制行', 'Ctrl + Shift + D'],
  ['moveLineUp', '上移行', 'Alt + Up'],
  ['moveLineDown', '下移行', 'Alt + Down'],
  ['indent', '增加缩进', 'Tab'],
  ['outdent', '减少缩进', 'Shift + Tab'],
  ['toggleComment', '切换注释', 'Ctrl + /'],
  ['goToLine', '跳转到行', 'Ctrl + G'],
  ['closeTab', '关闭标签页', 'Ctrl + W'],
  ['newFile', '新建文件', 'Ctrl + N'],
  ['openSettings', '打开设置', 'Ctrl + ,'],
  ['zoomIn', '放大', 'Ctrl + ='],
  ['zoomOut', '缩小', 'Ctrl + -'],
  ['formatDocument', '格式化文档', 'Ctrl + Shift + F'],
];

export function defaultKeyBindings(): KeyBinding[] {
  return DEFAULT_KEY_ROWS.map(([action, label, keys]) => ({ action, label, keys, defaultKeys: keys }));
}

export function defaultLayout(): LayoutData {
  return {
    currentPage: 'welcome',
    themeMode: 'dark',
    acrylicEnabled: false,
    acrylicBlur: 12,
    acrylicOpacity: 0.8,
    gpuAcceleration: true,
    leftSidebar: { visible: true, width: 260, collapsed: false },
    leftActivePanel: 'project',
    rightSidebar: { visible: true, width: 220, collapsed: false },
    rightActivePanel: 'outline',
    bottomPanel: { visible: true, width: 0, height: 200, collapsed: false },
    bottomActiveTab: 'terminal',
    editorSettings: {
      tabSize: 2,
      indentType: 'spaces',
      autoSave: true,
      showLineNumbers: true,
      wordWrap: false,
      bracketPairHighlight: true,
      cursorStyle: 'line',
      cursorBlink: true,
      minimap: true,
      minimapScale: 1,
      smoothScrolling: 'smooth',
      scrollBeyondLastLine: true,
      renderWhitespace: false,
      autoCloseBrackets: true,
      autoCloseQuotes: true,
      highlightActiveLine: true,
      matchBrackets: true,
      hideStdlibDiagnostics: true,
      stdlibProtection: true,
    },
    fontSettings: {
      fontFamily: 'Noto Sans Mono',
      fontSize: 14,
      lineHeight: 1.6,
      ligatures: true,
      fontWeight: 400,
      letterSpacing: 0,
      uiFontFamily: 'Inter',
      uiFontSize: 13,
      terminalFontFamily: 'JetBrains Mono',
      terminalFontSize: 13,
      terminalLineHeight: 1.4,
      fontSmoothing: 'antialiased',
    },
    appearanceSettings: {
      uiScale: 100,
      showMenuBar: true,
      showStatusBar: true,
      enableAnimations: true,
      backgroundOpacity: 0.15,
      backgroundBlur: 0,
    },
    customThemes: [],
    keyBindings: defaultKeyBindings(),
    developerSettings: { terminalDebugLog: false },
    terminalSettings: {
      defaultShell: 'powershell',
      cursorStyle: 'bar',
      cursorBlink: true,
      scrollback: 1000,
      copyOnSelect: false,
      rightClickPaste: true,
      bellSound: false,
      enableLigatures: true,
    },
    surveyPopupEnabled: true,
  };
}

export const clamp = (value: number, min: number, max: number): number => Math.min(max, Math.max(min, value));
export const clampUiScale = (value: number): number => clamp(value, 50, 200);

// The persisted members, in the order the stored record lists them.
const PERSISTED_ORDER = [
  'themeMode',
  'acrylicEnabled',
  'acrylicBlur',
  'acrylicOpacity',
  'gpuAcceleration',
  'leftSidebar',
  'leftActivePanel',
  'rightSidebar',
  'rightActivePanel',
  'bottomPanel',
  'bottomActiveTab',
  'editorSettings',
  'fontSettings',
  'customThemes',
  'appearanceSettings',
  'keyBindings',
  'developerSettings',
  'terminalSettings',
  'surveyPopupEnabled',
] as const satisfies ReadonlyArray<keyof LayoutData>;

type PersistedLayout = Omit<LayoutData, 'currentPage'>;

const panel = record<PanelState>({ visible: boolean, width: number, height: optional(number), collapsed: boolean });

// A colour that is no text is left out; the theme shows the base mode's own colour in its place.
const themeColors = record<ThemeColors>({
  primary: text,
  secondary: text,
  background: text,
  paper: text,
  divider: text,
  textPrimary: text,
  textSecondary: text,
});

const customTheme = entry<CustomTheme>(
  { id: '', name: '', baseMode: 'dark', colors: {} as ThemeColors },
  { id: text, name: text, baseMode: text, colors: themeColors },
  ['id', 'name'],
);

const keyBinding = entry<KeyBinding>(
  { action: '', label: '', keys: '', defaultKeys: '' },
  { action: text, label: text, keys: text, defaultKeys: text },
  ['action', 'label', 'keys', 'defaultKeys'],
);

function layoutReader(defaults: LayoutData): Reader<PersistedLayout> {
  const members: Members<PersistedLayout> = {
    themeMode: text,
    acrylicEnabled: boolean,
    acrylicBlur: number,
    acrylicOpacity: number,
    gpuAcceleration: boolean,
    leftSidebar: panel,
    leftActivePanel: text,
    rightSidebar: panel,
    rightActivePanel: text,
    bottomPanel: panel,
    bottomActiveTab: text,
    // Settings records merge member by member, so members added to the defaults later are present.
    editorSettings: settings(defaults.editorSettings),
    fontSettings: settings(defaults.fontSettings),
    appearanceSettings: settings(defaults.appearanceSettings),
    customThemes: list(customTheme),
    // A stored key list is never completed; an empty one keeps the defaults.
    keyBindings: list(keyBinding, { emptyKeepsDefault: true }),
    developerSettings: settings(defaults.developerSettings),
    terminalSettings: settings(defaults.terminalSettings),
    surveyPopupEnabled: boolean,
  };
  return record(members);
}

const BUILT_IN_THEMES = ['light', 'dark', 'highContrast'];

// The stored record's text: compact JSON, members in their fixed order, nested records whole.
export function serializeLayout(state: LayoutData): string {
  const stored: Record<string, unknown> = {};
  for (const key of PERSISTED_ORDER) stored[key] = state[key];
  stored.appearanceSettings = {
    ...state.appearanceSettings,
    uiScale: clampUiScale(state.appearanceSettings.uiScale),
  };
  return storedRecordText(stored);
}

// Restores a stored record over the defaults, member by member: a member of the wrong type or shape keeps its
// default (named in the console), the others keep the user's values. Members the page does not know are left
// out; a theme that names no theme there is falls back to dark.
export function restoreLayout(stored: string | null): LayoutData {
  const defaults = defaultLayout();
  const state = parseStoredState(stored);
  if (!state) return defaults;
  const { currentPage, ...persisted } = defaults;
  const restored: LayoutData = {
    currentPage,
    ...readStoredMembers(LAYOUT_STORAGE_KEY, state, layoutReader(defaults), persisted),
  };
  const themes = restored.customThemes.map((t) => t.id);
  if (!BUILT_IN_THEMES.includes(restored.themeMode) && !themes.includes(restored.themeMode)) {
    console.warn(`[StoredRecord] ${LAYOUT_STORAGE_KEY}.themeMode 指向不存在的主题，已使用默认主题`);
    restored.themeMode = defaults.themeMode;
  }
  return restored;
}

function readStored(): string | null {
  return readStoredRecord(LAYOUT_STORAGE_KEY);
}

function writeStored(state: LayoutData): void {
  writeStoredText(LAYOUT_STORAGE_KEY, serializeLayout(state));
}

function toggleActive(current: string, panel: PanelState, next: string): { active: string; panel: PanelState } {
  if (current === next) return { active: current, panel: { ...panel, visible: !panel.visible } };
  return { active: next, panel: panel.visible ? panel : { ...panel, visible: true } };
}

export function createLayoutStore(initial: LayoutData = restoreLayout(readStored())) {
  const store = create<LayoutState>()((set) => ({
    ...initial,
    setCurrentPage: (currentPage) => set({ currentPage }),
    setThemeMode: (themeMode) => set({ themeMode }),
    setAcrylicEnabled: (acrylicEnabled) => set({ acrylicEnabled }),
    setAcrylicBlur: (acrylicBlur) => set({ acrylicBlur }),
    setAcrylicOpacity: (acrylicOpacity) => set({ acrylicOpacity }),
    setGpuAcceleration: (gpuAcceleration) => set({ gpuAcceleration }),
    setLeftActivePanel: (panel) =>
      set((s) => {
        const r = toggleActive(s.leftActivePanel, s.leftSidebar, panel);
        return { leftActivePanel: r.active, leftSidebar: r.panel };
      }),
    setLeftSidebarWidth: (px) => set((s) => ({ leftSidebar: { ...s.leftSidebar, width: clamp(px, 180, 500) } })),
    toggleLeftSidebar: () => set((s) => ({ leftSidebar: { ...s.leftSidebar, visible: !s.leftSidebar.visible } })),
    setRightActivePanel: (panel) =>
      set((s) => {
        const r = toggleActive(s.rightActivePanel, s.rightSidebar, panel);
        return { rightActivePanel: r.active, rightSidebar: r.panel };
      }),
    setRightSidebarWidth: (px) => set((s) => ({ rightSidebar: { ...s.rightSidebar, width: clamp(px, 150, 400) } })),
    toggleRightSidebar: () => set((s) => ({ rightSidebar: { ...s.rightSidebar, visible: !s.rightSidebar.visible } })),
    setBottomActiveTab: (bottomActiveTab) =>
      set((s) => ({
        bottomActiveTab,
        bottomPanel: s.bottomPanel.visible ? s.bottomPanel : { ...s.bottomPanel, visible: true },
      })),
    setBottomPanelHeight: (px) => set((s) => ({ bottomPanel: { ...s.bottomPanel, height: clamp(px, 100, 500) } })),
    toggleBottomPanel: () => set((s) => ({ bottomPanel: { ...s.bottomPanel, visible: !s.bottomPanel.visible } })),
    setEditorSettings: (changes) => set((s) => ({ editorSettings: { ...s.editorSettings, ...changes } })),
    setFontSettings: (changes) => set((s) => ({ fontSettings: { ...s.fontSettings, ...changes } })),
    setAppearanceSettings: (changes) =>
      set((s) => {
        const next = { ...s.appearanceSettings, ...changes };
        next.uiScale = clampUiScale(next.uiScale);
        return { appearanceSettings: next };
      }),
    setDeveloperSettings: (changes) => set((s) => ({ developerSettings: { ...s.developerSettings, ...changes } })),
    setTerminalSettings: (changes) => set((s) => ({ terminalSettings: { ...s.terminalSettings, ...changes } })),
    addCustomTheme: (theme) => set((s) => ({ customThemes: [...s.customThemes, theme] })),
    updateCustomTheme: (id, changes) =>
      set((s) => {
        if (!s.customThemes.some((t) => t.id === id)) return {};
        return {
          customThemes: s.customThemes.map((t) =>
            t.id === id ? { ...t, ...changes, colors: { ...t.colors, ...(changes.colors ?? {}) } } : t,
          ),
        };
      }),
    deleteCustomTheme: (id) =>
      set((s) => ({
        customThemes: s.customThemes.filter((t) => t.id !== id),
        themeMode: s.themeMode === id ? 'dark' : s.themeMode,
      })),
    updateKeyBinding: (action, keys) =>
      set((s) => ({ keyBindings: s.keyBindings.map((k) => (k.action === action ? { ...k, keys } : k)) })),
    resetKeyBinding: (action) =>
      set((s) => ({
        keyBindings: s.keyBindings.map((k) => (k.action === action ? { ...k, keys: k.defaultKeys } : k)),
      })),
    resetAllKeyBindings: () => set({ keyBindings: defaultKeyBindings() }),
    setSurveyPopupEnabled: (surveyPopupEnabled) => set({ surveyPopupEnabled }),
  }));
  // Every change, by an action or a direct replacement, rewrites the whole record before returning.
  store.subscribe((state) => writeStored(state));
  return store;
}

export const useLayoutStore = createLayoutStore();

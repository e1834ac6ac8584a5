import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

vi.mock('../base/host', () => ({
  hasHost: () => false,
  invoke: () => Promise.reject('no native host'),
  listen: () => Promise.resolve(() => {}),
  appWindow: {
    isMaximized: () => Promise.resolve(false),
    onResized: () => Promise.resolve(() => {}),
    minimize: () => Promise.resolve(),
    toggleMaximize: () => Promise.resolve(),
    close: () => Promise.resolve(),
  },
}));
// The background section reads the picture database, which jsdom does not have.
vi.mock('../base/backgroundImageDb', () => ({
  loadBackgroundImage: () => Promise.resolve(null),
  saveBackgroundImage: () => Promise.resolve(),
  clearBackgroundImage: () => Promise.resolve(),
  announceBackgroundImage: () => {},
}));

const { SettingsPage } = await import('./SettingsPage');
const { settingsSections } = await import('./sections');
const { defaultLayout, useLayoutStore } = await import('../base/layoutStore');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
let root: Root;
let host: HTMLDivElement;
beforeEach(() => {
  useLayoutStore.setState({ ...defaultLayout(), currentPage: 'settings' });
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

// Async, so that the sections' first loads settle inside it.
const open = () => act(async () => root.render(<SettingsPage />));
const close = () => act(() => root.render(<></>));
const click = (el: Element | null | undefined) => {
  if (!el) throw new Error('nothing to click');
  act(() => (el as HTMLElement).click());
};
const nav = (id: string) => document.querySelector(`[data-testid="settings-nav-${id}"]`);
const shown = () => document.querySelector('[data-testid^="settings-section-"]')?.getAttribute('data-testid');
const button = (name: string) =>
  [...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === name || b.textContent === name);

describe('navigation', () => {
  // Renders every section in turn, so it takes as long as all of them together: on a busy machine that is more
  // than the usual limit.
  test(
    'every entry shows its own section, and clicking the chosen one again changes nothing',
    { timeout: 60000 },
    async () => {
      await open();
      expect(shown()).toBe('settings-section-appearance');
      expect(nav('appearance')?.classList.contains('Mui-selected')).toBe(true);
      for (const s of settingsSections) {
        click(nav(s.id));
        expect(shown()).toBe(`settings-section-${s.id}`);
        // A section's heading names it, sometimes at more length ("Agent 权限配置").
        expect(document.querySelector('[data-testid^="settings-section-"] h6')?.textContent).toContain(s.label);
        click(nav(s.id));
        expect(shown()).toBe(`settings-section-${s.id}`);
      }
    },
  );

  test('every opening starts at 外观, and 返回 leads to the editor page whatever came before', async () => {
    await open();
    click(nav('themeEditor'));
    click(button('返回'));
    expect(useLayoutStore.getState().currentPage).toBe('editor');
    close();
    await open();
    expect(shown()).toBe('settings-section-appearance');
  });

  test('leaving the theme editor forgets its open panel but keeps what it wrote', async () => {
    await open();
    click(nav('themeEditor'));
    click(button('基于深色创建'));
    expect(document.querySelector('[data-testid="theme-edit-panel"]')).not.toBeNull();
    click(nav('appearance'));
    click(nav('themeEditor'));
    expect(document.querySelectorAll('[data-testid="theme-card"]')).toHaveLength(1);
    expect(document.querySelector('[data-testid="theme-edit-panel"]')).toBeNull();
  });
});

describe('theme editor', () => {
  const cards = () => [...document.querySelectorAll('[data-testid="theme-card"]')];
  const within = (card: Element, name: string) =>
    [...card.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === name || b.textContent === name);

  test('create, copy, apply and delete follow the store; deleting the applied theme falls back to dark', async () => {
    await open();
    click(nav('themeEditor'));
    expect(button('导出全部')).toBeUndefined();
    click(button('基于浅色创建'));
    const [first] = useLayoutStore.getState().customThemes;
    expect(first).toMatchObject({ name: '我的主题', baseMode: 'light' });
    expect(useLayoutStore.getState().themeMode).toBe('dark');
    expect(button('导出全部')).toBeDefined();
    expect(document.body.textContent).toContain('我的主题 (1)');

    click(within(cards()[0], '复制'));
    const themes = useLayoutStore.getState().customThemes;
    expect(themes.map((t) => t.name)).toEqual(['我的主题', '我的主题 副本']);
    expect(new Set(themes.map((t) => t.id)).size).toBe(2);
    // The copy's panel is the one open now.
    expect(cards()[1].querySelector('[data-testid="theme-edit-panel"]')).not.toBeNull();
    expect(cards()[0].querySelector('[data-testid="theme-edit-panel"]')).toBeNull();

    click(within(cards()[1], '应用'));
    expect(useLayoutStore.getState().themeMode).toBe(themes[1].id);
    expect(within(cards()[1], '当前主题')).toBeDefined();
    expect(cards()[1].textContent).toContain('· 使用中');

    click(within(cards()[0], '删除'));
    expect(useLayoutStore.getState().themeMode).toBe(themes[1].id);
    click(within(cards()[0], '删除'));
    expect(useLayoutStore.getState().themeMode).toBe('dark');
    expect(cards()).toHaveLength(0);
    expect(button('导出全部')).toBeUndefined();
  });

  test('each keystroke of a colour text is stored as typed, and the preview follows', async () => {
    await open();
    click(nav('themeEditor'));
    click(button('基于深色创建'));
    const field = document.querySelector('input[aria-label="背景色文本"]') as HTMLInputElement;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    for (const text of ['#1', '#12', '#123456', 'not a colour']) {
      act(() => {
        setter.call(field, text);
        field.dispatchEvent(new Event('input', { bubbles: true }));
      });
      expect(useLayoutStore.getState().customThemes[0].colors.background).toBe(text);
    }
    act(() => {
      setter.call(field, '#123456');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const preview = document.querySelector('[data-testid="theme-preview"]') as HTMLElement;
    expect(getComputedStyle(preview).backgroundColor).toBe('rgb(18, 52, 86)');
    expect((document.querySelector('input[type="color"][aria-label="背景色"]') as HTMLInputElement).value).toBe(
      '#123456',
    );
  });
});

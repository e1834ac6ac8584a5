// The editor, font, terminal, key-binding, storage, plug-in, Git and about sections, each rendered against the
// real layout, notification and Git stores.
import { act, type ComponentType } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useTestRoot } from '../base/testRoot';

// Each test renders whole sections with their sliders and menus; on a busy two-core machine one takes more than
// the usual limit.
vi.setConfig({ testTimeout: 60000 });

const clearBackgroundImage = vi.fn(() => Promise.resolve());
vi.mock('../base/backgroundImageDb', () => ({ clearBackgroundImage }));

const { defaultKeyBindings, defaultLayout, useLayoutStore } = await import('../base/layoutStore');
const { useNotificationStore } = await import('../base/notificationStore');
const { useAiChatStore } = await import('../ai/aiChatStore');
const { EditorSection } = await import('./EditorSection');
const { FontSection } = await import('./FontSection');
const { TerminalSection } = await import('./TerminalSection');
const { KeyBindingSection, filterBindings } = await import('./KeyBindingSection');
const { StorageSection } = await import('./StorageSection');
const { ExtensionsSection } = await import('./ExtensionsSection');
const { AboutSection } = await import('./AboutSection');
const { GitSection } = await import('./GitSection');
const { useGitStore } = await import('../git/gitStore');

const t = useTestRoot();
beforeEach(() => {
  useLayoutStore.setState({ ...defaultLayout(), currentPage: 'settings' });
  localStorage.clear();
  useNotificationStore.setState({ notifications: [], history: [] });
});
afterEach(() => vi.restoreAllMocks());

// Then a turn, so that a section's first measurement settles.
const show = async (Section: ComponentType) => {
  t.render(<Section />);
  await act(async () => {});
};
const hide = () => t.render(<></>);
const layout = () => useLayoutStore.getState();
const text = () => t.container.textContent ?? '';
const byLabel = (name: string) => {
  const el = document.querySelector(`[aria-label="${name}"]`);
  if (!el) throw new Error(`nothing labelled ${name}`);
  return el as HTMLElement;
};
const click = (el: Element) => act(() => (el as HTMLElement).click());
const key = (el: Element, init: KeyboardEventInit) =>
  act(() => {
    el.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
  });
const choose = async (selectLabel: string, option: string) => {
  const label = [...t.container.querySelectorAll('label')].find((l) => l.textContent === selectLabel)!;
  const box = label.parentElement!.querySelector('[role="combobox"]')!;
  act(() => {
    box.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
  });
  const item = [...document.querySelectorAll('[role="option"]')].find((o) => o.textContent === option)!;
  click(item);
};
const typeInto = (input: HTMLInputElement, value: string) =>
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
const fieldLabelled = (label: string) => {
  const l = [...t.container.querySelectorAll('label')].find((x) => x.textContent === label)!;
  return document.getElementById(l.htmlFor) as HTMLInputElement;
};

describe('editor, font and terminal values keep their types', () => {
  test('the editor section stores its options and slider as numbers', async () => {
    await show(EditorSection);
    await choose('Tab 大小', '4 空格');
    expect(layout().editorSettings.tabSize).toBe(4);
    key(byLabel('缩略图缩放'), { key: 'ArrowRight' });
    expect(layout().editorSettings.minimapScale).toBe(2);
  });

  test('the font section stores numbers, every keystroke of a family, and its previews follow', async () => {
    await show(FontSection);
    await choose('字重', 'Bold (700)');
    expect(layout().fontSettings.fontWeight).toBe(700);
    key(byLabel('字体大小'), { key: 'ArrowRight' });
    key(byLabel('行高'), { key: 'ArrowRight' });
    key(byLabel('字间距'), { key: 'Home' });
    expect(layout().fontSettings).toMatchObject({ fontSize: 15, lineHeight: 1.7, letterSpacing: -1 });
    expect(text()).toContain('字间距: -1.0px');
    expect(text()).toContain('行高: 1.7');

    typeInto(fieldLabelled('字体族'), '');
    expect(layout().fontSettings.fontFamily).toBe('');
    const preview = document.querySelector('[data-testid="editor-font-preview"]') as HTMLElement;
    expect(getComputedStyle(preview).fontFamily).toMatch(/^['"]{2}, ['"]Noto Sans Mono['"], /);
    expect(getComputedStyle(preview).fontSize).toBe('15px');
    typeInto(fieldLabelled('终端字体族'), "Mono's");
    expect(layout().fontSettings.terminalFontFamily).toBe("Mono's");
    const terminalPreview = document.querySelector('[data-testid="terminal-font-preview"]') as HTMLElement;
    expect(terminalPreview.style.fontFamily || getComputedStyle(terminalPreview).fontFamily).toContain('monospace');
  });

  test('the minimap scale cannot move while the minimap is off, and keeps its value', async () => {
    useLayoutStore.setState({ editorSettings: { ...layout().editorSettings, minimapScale: 3 } });
    await show(EditorSection);
    click(byLabel('显示缩略图'));
    expect(layout().editorSettings.minimap).toBe(false);
    const dimmed = byLabel('缩略图缩放').closest('[aria-disabled="true"]') as HTMLElement;
    expect(dimmed.style.pointerEvents || getComputedStyle(dimmed).pointerEvents).toBe('none');
    click(byLabel('显示缩略图'));
    expect(byLabel('缩略图缩放').closest('[aria-disabled="true"]')).toBeNull();
    expect(layout().editorSettings.minimapScale).toBe(3);
  });

  test('a terminal line height beyond 2 shows unrounded, and this slider stores at most 2', async () => {
    useLayoutStore.getState().setFontSettings({ terminalLineHeight: 2.3 });
    await show(TerminalSection);
    expect(text()).toContain('行高: 2.3');
    key(byLabel('行高'), { key: 'End' });
    expect(layout().fontSettings.terminalLineHeight).toBe(2);
    await choose('默认 Shell', 'bash（bash --login -i）');
    key(byLabel('回滚缓冲区'), { key: 'ArrowRight' });
    expect(layout().terminalSettings).toMatchObject({ defaultShell: 'gitbash', scrollback: 1100 });
    click(byLabel('启用连字'));
    expect(layout().terminalSettings.enableLigatures).toBe(false);
    expect(layout().fontSettings.ligatures).toBe(true);
  });
});

describe('key bindings', () => {
  const row = (action: string) => t.container.querySelector(`[data-testid="key-row-${action}"]`) as HTMLElement;
  const recorder = () => document.querySelector('input[aria-label="快捷键录入"]') as HTMLInputElement | null;
  const keysOf = (action: string) => layout().keyBindings.find((b) => b.action === action)!.keys;
  const resetAll = () => [...t.container.querySelectorAll('span')].find((s) => s.textContent === '重置全部');

  test('Ctrl then H: the field waits after the modifier, stores at the key and closes; conflicts are allowed', async () => {
    await show(KeyBindingSection);
    click(row('save').querySelector('[data-testid="key-chip"]')!);
    expect(document.activeElement).toBe(recorder());
    expect(recorder()!.value).toBe('Ctrl + S');
    key(recorder()!, { key: 'Control', ctrlKey: true });
    expect(recorder()!.value).toBe('Ctrl + ...');
    expect(keysOf('save')).toBe('Ctrl + S');
    key(recorder()!, { key: 'h', ctrlKey: true });
    expect(keysOf('save')).toBe('Ctrl + H');
    expect(keysOf('replace')).toBe('Ctrl + H');
    expect(recorder()).toBeNull();
    expect(row('save').textContent).toContain('(已修改)');
    expect(row('replace').textContent).not.toContain('(已修改)');
  });

  test.each([
    ['Esc is recorded, not a way out', { key: 'Escape' }, 'Esc'],
    ['Tab is recorded and keeps the focus', { key: 'Tab' }, 'Tab'],
    ['the page-wide zoom reset is recorded too', { key: '0', ctrlKey: true }, 'Ctrl + 0'],
  ])('%s', async (_name, init, stored) => {
    const pageKeys = vi.fn();
    window.addEventListener('keydown', pageKeys);
    await show(KeyBindingSection);
    click(byLabel('编辑 查找 快捷键'));
    const field = recorder()!;
    key(field, init);
    window.removeEventListener('keydown', pageKeys);
    expect(keysOf('find')).toBe(stored);
    expect(pageKeys).not.toHaveBeenCalled();
  });

  test('确认 stores what the field shows: a lone modifier, or the keys unchanged', async () => {
    await show(KeyBindingSection);
    click(byLabel('编辑 运行 快捷键'));
    key(recorder()!, { key: 'Shift', shiftKey: true });
    click(byLabel('确认快捷键'));
    expect(keysOf('run')).toBe('Shift + ...');
    click(byLabel('编辑 调试 快捷键'));
    click(byLabel('确认快捷键'));
    expect(keysOf('debug')).toBe('F9');
    expect(row('debug').textContent).not.toContain('(已修改)');
  });

  test('another row, 取消 and leaving the field: only the first two close without storing', async () => {
    await show(KeyBindingSection);
    click(byLabel('编辑 撤销 快捷键'));
    key(recorder()!, { key: 'Alt', altKey: true });
    recorder()!.blur();
    expect(recorder()).not.toBeNull();
    click(byLabel('编辑 重做 快捷键'));
    expect(row('undo').querySelector('input')).toBeNull();
    expect(row('redo').querySelector('input')).not.toBeNull();
    click(byLabel('取消编辑'));
    expect(recorder()).toBeNull();
    expect(layout().keyBindings).toEqual(defaultKeyBindings());
  });

  test('重置全部 shows with the first change and goes with the last reset', async () => {
    await show(KeyBindingSection);
    expect(resetAll()).toBeUndefined();
    act(() => layout().updateKeyBinding('cut', 'Ctrl + Q'));
    act(() => layout().updateKeyBinding('copy', 'Ctrl + E'));
    expect(resetAll()).toBeDefined();
    click(byLabel('重置 剪切 快捷键'));
    expect(keysOf('cut')).toBe('Ctrl + X');
    expect(resetAll()).toBeDefined();
    click(byLabel('编辑 粘贴 快捷键'));
    click(byLabel('重置 复制 快捷键'));
    expect(recorder()).toBeNull();
    expect(resetAll()).toBeUndefined();

    act(() => layout().updateKeyBinding('paste', 'F1'));
    click(resetAll()!);
    expect(layout().keyBindings).toEqual(defaultKeyBindings());
    expect(resetAll()).toBeUndefined();
  });

  test.each([
    ['ctrl + s', ['save', 'redo', 'commandPalette', 'deleteLine', 'duplicateLine', 'formatDocument']],
    ['save', ['save']],
    ['SHIFT + F3', ['findPrev']],
    ['缩进', ['indent', 'outdent']],
    ['', defaultKeyBindings().map((b) => b.action)],
    ['没有这个', []],
  ])('searching %j', async (search, actions) => {
    expect(filterBindings(defaultKeyBindings(), search).map((b) => b.action)).toEqual(actions);
  });

  test('the list follows the search, with its message when nothing matches', async () => {
    await show(KeyBindingSection);
    const field = t.container.querySelector('input[placeholder="搜索快捷键或操作..."]') as HTMLInputElement;
    typeInto(field, '保存');
    expect(t.container.querySelectorAll('[data-testid^="key-row-"]')).toHaveLength(1);
    typeInto(field, 'zzz');
    expect(text()).toContain('没有找到匹配的快捷键');
  });
});

describe('storage', () => {
  const size = (key: string) =>
    t.container.querySelector(`[data-testid="storage-row-${key}"] [data-testid="storage-size"]`)!.textContent;
  const bin = (label: string) => byLabel(label) as HTMLButtonElement;
  const settle = () => act(async () => {});
  const lastNotice = () => useNotificationStore.getState().history.at(-1);

  test('sizes per entry and in total; nothing to clear leaves the buttons off', async () => {
    await show(StorageSection);
    expect(t.container.querySelector('[data-testid="storage-total"]')!.textContent).toBe('0 B');
    expect(bin('清除全部缓存').disabled).toBe(true);
    expect(bin('清除背景图片').disabled).toBe(true);

    localStorage.setItem('vexorin-layout', 'x'.repeat(600));
    localStorage.setItem('vexorin-agent', 'y'.repeat(100));
    hide();
    await show(StorageSection);
    expect([size('layout'), size('ai'), size('agent'), size('bg')]).toEqual(['1.2 KB', '0 B', '200 B', '0 B']);
    expect(t.container.querySelector('[data-testid="storage-total"]')!.textContent).toBe('1.4 KB');
    expect(bin('清除布局与外观设置').disabled).toBe(false);
    expect(bin('清除AI 助手数据').disabled).toBe(true);
  });

  test('clearing one entry tells so and measures again; the running settings stay', async () => {
    act(() => layout().setThemeMode('light'));
    await show(StorageSection);
    click(bin('清除布局与外观设置'));
    await settle();
    expect(localStorage.getItem('vexorin-layout')).toBeNull();
    expect(layout().themeMode).toBe('light');
    expect(lastNotice()).toMatchObject({ type: 'success', title: '已清除', message: '布局与外观设置 数据已清除' });
    expect(size('layout')).toBe('0 B');
  });

  test('clearing everything stops at the first failure and keeps what was cleared before it', async () => {
    localStorage.setItem('vexorin-layout', '{}');
    localStorage.setItem('vexorin-ai', '{}');
    localStorage.setItem('vexorin-agent', '{}');
    await show(StorageSection);
    const remove = Storage.prototype.removeItem;
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(function (this: Storage, k: string) {
      if (k === 'vexorin-ai') throw new Error('denied');
      remove.call(this, k);
    });
    click(bin('清除全部缓存'));
    await settle();
    expect(lastNotice()).toMatchObject({ type: 'error', title: '清除失败', message: '部分数据清除失败' });
    expect(localStorage.getItem('vexorin-layout')).toBeNull();
    expect(localStorage.getItem('vexorin-agent')).toBe('{}');
    expect(clearBackgroundImage).not.toHaveBeenCalled();

    vi.restoreAllMocks();
    click(bin('清除全部缓存'));
    await settle();
    expect(lastNotice()).toMatchObject({ type: 'success', title: '已清除全部' });
    expect(clearBackgroundImage).toHaveBeenCalledOnce();
    expect(t.container.querySelector('[data-testid="storage-total"]')!.textContent).toBe('0 B');
  });

  test("one entry that cannot be cleared is reported by its label: the assistant's keys kept", async () => {
    const { clearStoredData } = useAiChatStore.getState();
    // The change also writes the assistant's record, so the entry has something to clear.
    useAiChatStore.setState({ clearStoredData: () => Promise.reject(new Error('删除 API Key 失败: no service')) });
    try {
      await show(StorageSection);
      click(bin('清除AI 助手数据'));
      await settle();
    } finally {
      useAiChatStore.setState({ clearStoredData });
    }
    expect(lastNotice()).toMatchObject({ type: 'error', title: '清除失败', message: '无法清除 AI 助手数据' });
    // A failed clearing is not followed by a new measurement.
    expect(size('ai')).not.toBe('0 B');
  });

  test('a failed picture removal stops clearing everything', async () => {
    localStorage.setItem('vexorin-agent', '{}');
    clearBackgroundImage.mockImplementationOnce(() => Promise.reject(new Error('blocked')));
    await show(StorageSection);
    click(bin('清除全部缓存'));
    await settle();
    expect(localStorage.getItem('vexorin-agent')).toBeNull();
    expect(lastNotice()).toMatchObject({ type: 'error', message: '部分数据清除失败' });
  });
});

describe('plug-ins and about', () => {
  test('the sample switches count, and start over when the section opens again', async () => {
    await show(ExtensionsSection);
    expect(text()).toContain('已安装 8 个插件，5 个已启用');
    for (const name of ['Git 集成', 'ESLint', 'Emmet']) click(byLabel(name));
    expect(text()).toContain('已安装 8 个插件，2 个已启用');
    hide();
    await show(ExtensionsSection);
    expect(text()).toContain('5 个已启用');
  });

  test('the reminder switch is stored, and nothing shown leaves the page', async () => {
    await show(AboutSection);
    click(byLabel('定时弹窗提醒'));
    expect(layout().surveyPopupEnabled).toBe(false);
    expect(JSON.parse(localStorage.getItem('vexorin-layout')!).state.surveyPopupEnabled).toBe(false);
    const sources = [...t.container.querySelectorAll('img')].map((i) => i.getAttribute('src'));
    expect(sources).toEqual(['/RJ.png']);
    const link = [...t.container.querySelectorAll('a')].find((a) => a.textContent?.startsWith('立即填写问卷'))!;
    expect(link.getAttribute('target')).toBe('_blank');
  });
});

test('the Git switch turns the push after a commit on and off in the Git store, and stores nothing', async () => {
  useGitStore.setState({ autoPushAfterCommit: false });
  await show(GitSection);
  expect(text()).toContain('提交成功后自动推送到选中的远程仓库（需要已配置远程仓库）');
  const toggle = byLabel('提交后自动推送') as HTMLInputElement;
  click(toggle);
  expect(useGitStore.getState().autoPushAfterCommit).toBe(true);
  expect(toggle.checked).toBe(true);
  click(toggle);
  expect(useGitStore.getState().autoPushAfterCommit).toBe(false);
  expect(Object.keys(localStorage)).toEqual([]);
});

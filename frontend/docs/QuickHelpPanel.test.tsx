import { act } from 'react';
import { beforeEach, describe, expect, test } from 'vitest';
import { useLayoutStore } from '../base/layoutStore';
import { useTestRoot } from '../base/testRoot';
import { KeyCaps, splitKeyCaps } from './KeyCaps';
import { QuickHelpPanel } from './QuickHelpPanel';
import { shortcutGroups } from './quickHelpData';

const root = useTestRoot();
const render = root.render;
const button = (name: string) =>
  [...root.container.querySelectorAll<HTMLElement>('button, [role="button"]')].find(
    (b) => b.textContent?.trim() === name,
  )!;
const click = (name: string) => act(() => button(name).click());

describe('KeyCaps', () => {
  test.each([
    ['Ctrl + /', [['Ctrl', '/']]],
    ['Ctrl + = / -', [['Ctrl', '='], ['-']]],
    ['Alt + ↑/↓', [['Alt', '↑'], ['↓']]],
    ['F3 / Shift + F3', [['F3'], ['Shift', 'F3']]],
    ['Ctrl + ,', [['Ctrl', ',']]],
    ['Ctrl + `', [['Ctrl', '`']]],
    ['Ctrl + Shift + Z', [['Ctrl', 'Shift', 'Z']]],
    ['F5', [['F5']]],
  ])('%s', (keys, expected) => {
    expect(splitKeyCaps(keys)).toEqual(expected);
  });

  test('caps are joined by "+" within an alternative and alternatives by "/"', () => {
    render(<KeyCaps keys="Ctrl + = / -" />);
    const caps = [...root.container.querySelectorAll('kbd')].map((k) => k.textContent);
    expect(caps).toEqual(['Ctrl', '=', '-']);
    expect(root.container.textContent).toBe('Ctrl+=/-');
  });
});

describe('quick help panel', () => {
  beforeEach(() => useLayoutStore.setState({ currentPage: 'editor' }));
  const rows = () => [...root.container.querySelectorAll('[data-testid="shortcut-row"]')].map((r) => r.textContent);

  test('opens with the quick start only; the reference holds 21 rows in five groups', () => {
    render(<QuickHelpPanel />);
    expect(root.container.textContent).toContain('点击顶部项目名称 → 「打开项目」选择文件夹');
    expect(root.container.textContent).not.toContain('文件操作');
    expect(shortcutGroups.flatMap((g) => g.items)).toHaveLength(21);
    click('快捷键参考');
    expect(rows()).toEqual([]);
    for (const g of shortcutGroups) click(g.title);
    expect(rows()).toHaveLength(21);
    expect(rows()[0]).toBe('保存文件Ctrl+S');
  });

  test('open groups belong to the panel: closing and reopening the section keeps them', async () => {
    render(<QuickHelpPanel />);
    click('快捷键参考');
    click('编辑操作');
    expect(rows()).toHaveLength(7);
    click('快捷键参考');
    // The collapse unmounts its body once it has closed.
    await act(() => new Promise((r) => setTimeout(r, 400)));
    expect(root.container.textContent).not.toContain('编辑操作');
    click('快捷键参考');
    expect(rows()).toHaveLength(7);
    click('功能指南');
    click('问题诊断');
    expect(root.container.textContent).toContain('状态栏显示错误和警告的数量');
  });

  test('the chips and the link change the page', () => {
    render(<QuickHelpPanel />);
    click('文档');
    expect(useLayoutStore.getState().currentPage).toBe('docs');
    click('设置');
    expect(useLayoutStore.getState().currentPage).toBe('settings');
    useLayoutStore.setState({ currentPage: 'editor' });
    click('快捷键参考');
    click('在设置中自定义快捷键 →');
    expect(useLayoutStore.getState().currentPage).toBe('settings');
  });
});

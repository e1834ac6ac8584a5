import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { useLayoutStore } from '../base/layoutStore';
import { KeyCaps, splitKeyCaps } from './KeyCaps';
import { QuickHelpPanel } from './QuickHelpPanel';
import { shortcutGroups } from './quickHelpData';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
let root: Root;
let host: HTMLDivElement;
beforeEach(() => {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});
const render = (el: React.ReactElement) => act(() => root.render(el));
const button = (name: string) =>
  [...host.querySelectorAll<HTMLElement>('button, [role="button"]')].find((b) => b.textContent?.trim() === name)!;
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
    const caps = [...host.querySelectorAll('kbd')].map((k) => k.textContent);
    expect(caps).toEqual(['Ctrl', '=', '-']);
    expect(host.textContent).toBe('Ctrl+=/-');
  });
});

describe('quick help panel', () => {
  beforeEach(() => useLayoutStore.setState({ currentPage: 'editor' }));
  const rows = () => [...host.querySelectorAll('[data-testid="shortcut-row"]')].map((r) => r.textContent);

  test('opens with the quick start only; the reference holds 21 rows in five groups', () => {
    render(<QuickHelpPanel />);
    expect(host.textContent).toContain('点击顶部项目名称 → 「打开项目」选择文件夹');
    expect(host.textContent).not.toContain('文件操作');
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
    expect(host.textContent).not.toContain('编辑操作');
    click('快捷键参考');
    expect(rows()).toHaveLength(7);
    click('功能指南');
    click('问题诊断');
    expect(host.textContent).toContain('状态栏显示错误和警告的数量');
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

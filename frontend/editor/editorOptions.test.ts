import { describe, expect, test } from 'vitest';
import { defaultLayout } from '../base/layoutStore';
import {
  creationOptions,
  editorColors,
  editorWorkerKind,
  languageIdFor,
  settingOptions,
  themeData,
  toHexColor,
} from './editorOptions';

describe('the colour converter', () => {
  test.each([
    ['rgba(38, 79, 120, 0.6)', '#264f7899'],
    ['rgba( 255 ,255, 255 , 0.04 )', '#ffffff0a'],
    ['rgba(0, 0, 0, 1)', '#000000ff'],
    ['rgb(30, 30, 30)', '#1e1e1e'],
    ['#AbC', '#AbC'],
    ['#1e1e1e80', '#1e1e1e80'],
    // An alpha outside 0…1, a missing component and named colours are left to the editor as they are.
    ['rgba(1, 2, 3, 1.5)', 'rgba(1, 2, 3, 1.5)'],
    ['rgb(1, 2)', 'rgb(1, 2)'],
    ['red', 'red'],
    ['hsl(0, 0%, 0%)', 'hsl(0, 0%, 0%)'],
  ])('%s → %s', (input, output) => {
    expect(toHexColor(input)).toBe(output);
  });

  test('the theme hands every colour through it and styles keywords and comments', () => {
    const colors = editorColors('dark', { default: 'rgba(30, 30, 30, 0.5)', paper: '#252526' });
    const data = themeData(colors, true);
    expect(data.base).toBe('vs-dark');
    expect(data.colors['editor.background']).toBe('#1e1e1e80');
    expect(data.colors['editor.selectionBackground']).toBe('#264f7899');
    expect(data.colors['editorWidget.background']).toBe('#252526');
    expect(Object.values(data.colors).every((c) => c.startsWith('#'))).toBe(true);
    expect(data.rules.find((r) => r.token === 'keyword')).toEqual({
      token: 'keyword',
      foreground: '569CD6',
      fontStyle: 'bold',
    });
    expect(data.rules.find((r) => r.token === 'comment')?.fontStyle).toBe('italic');
    expect(themeData(editorColors('light', { default: '#f5f5f5', paper: '#fff' }), false).rules[0]).toEqual({
      token: 'keyword',
      foreground: '0000ff',
      fontStyle: 'bold',
    });
  });

  test.each([
    ['highContrast', '#000', '#000', '#6fc3df'],
    ['dark', '#1e1e1e', '#252526', '#3c3c3c'],
    ['light', '#f5f5f5', '#ffffff', '#e0e0e0'],
  ])('%s: gutter on %s, border %s', (mode, page, gutter, border) => {
    const paper = mode === 'highContrast' ? '#0a0a0a' : gutter;
    const c = editorColors(mode, { default: page, paper });
    expect([c.background, c.gutterBg, c.gutterBorder]).toEqual([page, gutter, border]);
  });
});

describe('language ids', () => {
  test.each([
    ['src/主程序.vx', 'vexorin'],
    ['tool.PY', 'python'],
    ['Makefile', 'plaintext'],
    ['a.b/README', 'plaintext'],
    ['.gitignore', 'plaintext'],
    ['page.mdx', 'markdown'],
    ['x.kt', 'java'],
    ['icon.svg', 'xml'],
    ['style.less', 'css'],
    ['a.h', 'c'],
    ['a.tar.gz', 'plaintext'],
  ])('%s → %s', (name, id) => {
    expect(languageIdFor(name)).toBe(id);
  });

  test.each([
    ['json', 'json'],
    ['scss', 'css'],
    ['razor', 'html'],
    ['javascript', 'typescript'],
    ['vexorin', 'editor'],
    ['editorWorkerService', 'editor'],
  ])('the %s label is served by the %s worker', (label, kind) => {
    expect(editorWorkerKind(label)).toBe(kind);
  });
});

describe('options from the settings', () => {
  const { editorSettings, fontSettings } = defaultLayout();

  test('fonts: the family list, the weight as text and the line height in pixels', () => {
    const o = creationOptions(
      { ...fontSettings, fontFamily: 'JetBrains Mono', fontSize: 15, lineHeight: 1.6 },
      editorSettings,
      true,
    );
    expect(o.fontFamily).toBe("'JetBrains Mono', 'Noto Sans SC', 'Noto Sans Mono', 'Consolas', monospace");
    expect(o.fontWeight).toBe('400');
    expect(o.lineHeight).toBeCloseTo(24);
    expect(o.readOnly).toBe(true);
    expect(o.readOnlyMessage).toEqual({ value: '此文件属于基本库，无法编辑' });
    expect(o.contextmenu).toBe(false);
    expect(o.theme).toBe('vexorin-theme');
    // Typing asks nobody for the file's symbols to keep lines at the top.
    expect(o.stickyScroll).toEqual({ defaultModel: 'indentationModel' });
  });

  test.each<[Partial<typeof editorSettings>, Record<string, unknown>]>([
    [{}, { insertSpaces: true, lineNumbers: 'on', wordWrap: 'off', cursorStyle: 'line', cursorBlinking: 'blink' }],
    [
      { indentType: 'tabs', tabSize: 4 },
      { insertSpaces: false, tabSize: 4 },
    ],
    [
      { cursorStyle: 'block', cursorBlink: false },
      { cursorStyle: 'block', cursorBlinking: 'solid' },
    ],
    [{ cursorStyle: 'underline' }, { cursorStyle: 'underline' }],
    [{ cursorStyle: 'beam' }, { cursorStyle: 'line' }],
    [{ minimap: false, minimapScale: 2 }, { minimap: { enabled: false, scale: 2 } }],
    [{ smoothScrolling: 'auto' }, { smoothScrolling: false }],
    [
      { renderWhitespace: true, autoCloseBrackets: false, autoCloseQuotes: false },
      { renderWhitespace: 'all', autoClosingBrackets: 'never', autoClosingQuotes: 'never' },
    ],
    [
      { highlightActiveLine: false, matchBrackets: false, bracketPairHighlight: false },
      { renderLineHighlight: 'none', matchBrackets: 'never', bracketPairColorization: { enabled: false } },
    ],
  ])('editor settings %o', (changes, expected) => {
    const o = settingOptions({ ...editorSettings, ...changes });
    expect(Object.keys(o)).toHaveLength(15);
    expect(o).toMatchObject(expected);
  });
});

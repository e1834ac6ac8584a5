import { describe, expect, test } from 'vitest';
import { docChapters } from './docChapters';
import { docContent } from './docContent';
import { docSearchIndex, docSnippet, searchDocs } from './docSearch';

const ids = (query: string) => searchDocs(query)?.map((r) => r.sectionId);
const textOf = (id: string) => docSearchIndex.find((e) => e.sectionId === id)!.text;

describe('search over the real index', () => {
  test.each([
    [
      'a key typed in lower case finds the chapters carrying it, Ctrl+Shift+Z included',
      'ctrl+s',
      ['files', 'shortcuts'],
    ],
    ['a key written with spaces finds nothing', 'Ctrl + S', []],
    ['a key name on its own', 'F3', ['search', 'shortcuts']],
    ['the terminal key', 'Ctrl+`', ['terminal', 'shortcuts']],
    ['a word from a table cell', '放弃修改', ['git']],
    ['a tool name from the assistant table', 'RUN_TERMINAL', ['ai']],
    ['a title alone matches too', '快速入门', ['welcome', 'interface']],
    ['several matches come in chapter order', 'WebAssembly', ['welcome', 'vexorin', 'about']],
    ['a space typed after a word stays part of it', '调试 ', ['interface']],
    ['the same word without it', '调试', ['interface', 'shortcuts']],
    ['markup is searched as text', '<img src=x onerror=alert(1)>', []],
  ])('%s', (_, query, expected) => {
    expect(ids(query)).toEqual(expected);
  });

  test('a blank query is no search at all', () => {
    expect(searchDocs('')).toBeNull();
    expect(searchDocs('   ')).toBeNull();
  });

  test('results carry the chapter label and a snippet around the first occurrence', () => {
    expect(searchDocs('ctrl+s')).toEqual([
      { sectionId: 'files', sectionLabel: '文件管理', snippet: '...到 AI 上下文 刷新 文件保存 保存 Ctrl+S 自动保存' },
      {
        sectionId: 'shortcuts',
        sectionLabel: '快捷键',
        snippet: '快捷键 Ctrl+S 保存 Ctrl+N 新建 Ctrl+W 关闭 Ctrl+, 设置 Ctrl+Z...',
      },
    ]);
    // The language chapter's list label, not its longer title.
    expect(searchDocs('libvoxc')![0].sectionLabel).toBe('VexOrin 语言');
  });

  test('a match in the title alone shows the first 60 characters of the text', () => {
    const [welcome] = searchDocs('快速入门')!;
    expect(welcome.snippet).toBe(textOf('welcome').slice(0, 60) + '...');
  });
});

describe('snippet bounds', () => {
  const text = (before: number, after: number) => 'a'.repeat(before) + 'KEY' + 'b'.repeat(after);
  test.each([
    ['match at 20 keeps the start', text(20, 5), 'aaaaaaaaaaaaaaaaaaaaKEYbbbbb'],
    ['match at 21 cuts the start', text(21, 5), '...aaaaaaaaaaaaaaaaaaaaKEYbbbbb'],
    ['40 characters after keep the end', text(0, 40), 'KEY' + 'b'.repeat(40)],
    ['41 characters after cut the end', text(0, 41), 'KEY' + 'b'.repeat(40) + '...'],
  ])('%s', (_, input, expected) => {
    expect(docSnippet(input, 'key')).toBe(expected);
  });
});

// Guards over the index: each entry's terms cover what its chapter shows.
describe('index coverage', () => {
  const keyChapters = ['files', 'search', 'terminal', 'settings', 'shortcuts'];
  const isKey = (term: string) => /^(Ctrl|Alt|Shift)\+/.test(term) || /^F\d+$/.test(term);

  test('one entry per chapter in order; titles are the labels but for the language chapter', () => {
    expect(docSearchIndex.map((e) => e.sectionId)).toEqual(docChapters.map((c) => c.id));
    for (const e of docSearchIndex) {
      const label = docChapters.find((c) => c.id === e.sectionId)!.label;
      expect(e.title).toBe(e.sectionId === 'vexorin' ? 'VexOrin 中文编程语言' : label);
      expect(e.text).not.toMatch(/\s{2}|^\s|\s$/);
    }
  });

  test('key combinations stand without spaces and only in the chapters about keys', () => {
    for (const e of docSearchIndex) {
      expect(e.text, e.sectionId).not.toMatch(/(Ctrl|Alt|Shift) \+/);
      const keys = e.text.split(' ').filter(isKey);
      if (!keyChapters.includes(e.sectionId)) expect(keys, e.sectionId).toEqual([]);
      else expect(keys.length, e.sectionId).toBeGreaterThan(0);
    }
  });

  test('the shortcuts entry lists the chapter’s combinations in its order', () => {
    // "Ctrl + X / C / V" → three combinations; "Alt + ↑ / ↓" → Alt+上 Alt+下; Shift variants are left out.
    const expected: string[] = [];
    for (const block of docContent.shortcuts) {
      if (block.kind !== 'table') continue;
      for (const [keys] of block.rows) {
        const [first, ...rest] = keys.split(' / ');
        const modifiers = first.split(' + ').slice(0, -1);
        const arrows = (k: string) => k.replace('↑', '上').replace('↓', '下');
        expected.push(arrows(first.replaceAll(' ', '')));
        for (const alt of rest)
          if (!alt.startsWith('Shift')) expected.push(arrows([...modifiers, alt].join('+').replaceAll(' ', '')));
      }
    }
    const terms = textOf('shortcuts').split(' ');
    expect(terms[0]).toBe('快捷键');
    expect(terms.filter((t) => isKey(t) || t === 'Tab')).toEqual(expected);
    expect(textOf('shortcuts')).toContain('Alt+上 Alt+下 移动行');
  });

  test('every section heading and every label of a table’s first column can be found in its chapter', () => {
    const labelTables = ['特色', '面板', '标签', '操作', '设置项', '功能', '类别', '主题', '工具', '技术'];
    for (const chapter of docChapters) {
      if (chapter.id === 'shortcuts') continue; // that entry is its list of keys
      const text = textOf(chapter.id).toLowerCase();
      for (const block of docContent[chapter.id]) {
        const terms =
          block.kind === 'heading'
            ? [block.text]
            : block.kind === 'table' && labelTables.includes(block.headers[0])
              ? block.rows.flatMap(([label]) => label.split(/\s*[/()（）]\s*/).filter(Boolean))
              : [];
        for (const term of terms) expect(text, `${chapter.id}: ${term}`).toContain(term.toLowerCase());
      }
    }
  });
});

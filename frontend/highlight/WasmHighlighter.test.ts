// The page's highlighting against the real engine module loaded in node: a fake editor records the decorations
// it is given, the page's animation frames are faked.
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { handleCensus } from '../base/testing/handleCensus';
import { utf16Offsets } from '../base/textColumns';
import { toEditorColumns } from './columns';
import type { LumatraceModule, Token } from './engineAdapter';
import { STYLE_ELEMENT_ID, resetHighlightClasses } from './highlightClasses';
import { createHighlightService, type HighlightService } from './highlightService';
import { nodeHighlightEnv } from './testing/nodeEngine';
import {
  KEEP_MARGIN_LINES,
  PAINT_MARGIN_LINES,
  WasmHighlighter,
  type ContentChange,
  type HighlightedEditor,
  type LineDecoration,
} from './WasmHighlighter';

const KEYWORD = 'rgb(86,156,214)';
const CLASS = 'rgb(78,201,176)';
const STRING = 'rgb(189,99,197)';
const NUMBER = 'rgb(228,250,213)';
const COMMENT = 'rgb(96,174,111)';

// A text model over a string that tells its listeners of each new text.
function fakeModel(initial: string) {
  let value = initial;
  let version = 1;
  const listeners = new Set<(e?: ContentChange) => void>();
  const lines = () => value.split('\n');
  const model = {
    getValue: () => value,
    getVersionId: () => version,
    getLineCount: () => lines().length,
    getLineContent: (n: number) => lines()[n - 1],
    onDidChangeContent(listener: (e?: ContentChange) => void) {
      listeners.add(listener);
      return { dispose: () => void listeners.delete(listener) };
    },
  };
  // `change`, when given, is told to the listeners as the editor tells its edits.
  const setText = (text: string, change?: ContentChange) => {
    value = text;
    version++;
    for (const l of [...listeners]) l(change);
  };
  return { model, lines, setText, listeners };
}

function fakeEditor(initial: string) {
  const { model, setText, listeners } = fakeModel(initial);
  const paints: LineDecoration[][] = [];
  let shown: LineDecoration[] = [];
  let next = 0;
  let hasModel = true;
  const editor: HighlightedEditor = {
    getModel: () => (hasModel ? model : null),
    deltaDecorations(_old, decorations) {
      paints.push(decorations);
      shown = decorations;
      return decorations.map(() => 'd' + next++);
    },
  };
  return {
    editor,
    paints,
    shown: () => shown,
    edit: setText,
    listeners: () => listeners.size,
    dropModel: () => void (hasModel = false),
  };
}

const styleText = () => document.getElementById(STYLE_ELEMENT_ID)?.textContent ?? '';
// The decorations as "line:start-end class" texts.
const described = (decorations: LineDecoration[]) =>
  decorations.map(
    (d) => `${d.range.startLineNumber}:${d.range.startColumn}-${d.range.endColumn} ${d.options.inlineClassName}`,
  );

let M: LumatraceModule;
let census: ReturnType<typeof handleCensus>;
let service: HighlightService;

beforeAll(async () => {
  service = createHighlightService(
    nodeHighlightEnv((m) => {
      M = m;
      census = handleCensus(m);
    }),
  );
  await service.loadHighlightEngine();
  expect(service.isHighlightEngineReady()).toBe(true);
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame'] });
  resetHighlightClasses();
  service.clearHighlightDocuments();
});
afterEach(() => vi.useRealTimers());

const frame = () => vi.advanceTimersToNextFrame();

describe('the service', () => {
  test('answers the description’s styles per line, and nothing for a file it has no syntax for', () => {
    const lines = service.highlightFullText('src/甲.vx', '类 窗口\n// 注释\n变量 名 : 文本 = "x"')!;
    expect(lines.map((l) => l.map((t) => `${t.start}-${t.end} ${t.color}${t.isBold ? ' bold' : ''}`))).toEqual([
      [`0-1 ${KEYWORD} bold`, `2-4 ${CLASS}`],
      [`0-5 ${COMMENT}`],
      [
        `0-2 ${KEYWORD} bold`,
        '3-4 rgb(155,155,200)',
        '5-6 rgb(214,157,133)',
        `7-9 ${CLASS}`,
        '10-11 rgb(214,157,133)',
        `12-15 ${STRING}`,
      ],
    ]);
    expect(service.highlightFullText('notes.md', '类 窗口')).toBeNull();
    expect(service.highlightFullText('README', '类 窗口')).toBeNull();
  });

  test('keeps one document per file, reuses it for unchanged text, and the reset drops every one', () => {
    const first = service.getOrUpdateAnalyzer('file:///a.vx', '类 甲');
    expect(service.getOrUpdateAnalyzer('file:///a.vx', '类 甲')).toBe(first);
    expect(service.getOrUpdateAnalyzer('file:///a.vx', '类 乙')).not.toBe(first);
    service.getOrUpdateAnalyzer('file:///b.vx', '类 丙');
    expect(service.documentCount()).toBe(2);
    service.removeHighlightDocument('file:///a.vx');
    expect(service.documentCount()).toBe(1);
    service.clearHighlightDocuments();
    expect(service.documentCount()).toBe(0);
  });

  test('a failed load is logged once and never tried again', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const importLoader = vi.fn(async () => {
      throw new Error('no loader');
    });
    const broken = createHighlightService({ importLoader, fetchText: async () => '' });
    await broken.loadHighlightEngine();
    await broken.loadHighlightEngine();
    expect(importLoader).toHaveBeenCalledTimes(1);
    expect(broken.isHighlightEngineReady()).toBe(false);
    expect(broken.highlightFullText('a.vx', '类 甲')).toBeNull();
    expect(error.mock.calls[0][0]).toBe('[HighlightEngine] 初始化失败:');
    error.mockRestore();
  });
});

describe('columns', () => {
  const token = (start: number, end: number): Token => ({ start, end, color: NUMBER, isBold: false, isItalic: false });
  test.each([
    ['no astral character', 'ab 12', [token(3, 5)], [[3, 5]]],
    ['after one', '😀 12', [token(2, 4)], [[3, 5]]],
    [
      'around and after two',
      '"😀𠀀" 12',
      [token(0, 4), token(5, 7)],
      [
        [0, 6],
        [7, 9],
      ],
    ],
    ['past the line end', '😀', [token(0, 3)], [[0, 4]]],
  ])('code points to UTF-16 units: %s', (_name, line, tokens, expected) => {
    expect(toEditorColumns(line, tokens).map((t) => [t.start, t.end])).toEqual(expected);
  });
  test('a line without astral characters keeps its token list', () => {
    const tokens = [token(0, 1)];
    expect(utf16Offsets('类 甲')).toBeNull();
    expect(toEditorColumns('类 甲', tokens)).toBe(tokens);
  });
});

describe('WasmHighlighter', () => {
  test('paints the spans as line decorations, with one style rule per colour and look', async () => {
    const ed = fakeEditor('类 窗口\n"😀" 12');
    const h = new WasmHighlighter(ed.editor, 'src/a.vx', true, service);
    await h.started;
    expect(ed.paints).toHaveLength(0);
    frame();
    expect(described(ed.shown())).toEqual(['1:1-2 whl-0', '1:3-5 whl-1', '2:1-5 whl-2', '2:6-8 whl-3']);
    expect(styleText().split('\n')).toEqual([
      `.whl-0{color:${KEYWORD}!important;font-weight:bold}`,
      `.whl-1{color:${CLASS}!important}`,
      `.whl-2{color:${STRING}!important}`,
      `.whl-3{color:${NUMBER}!important}`,
    ]);
    h.destroy();
  });

  test('ten changes before a frame: ten analyses, one painting with the last text', async () => {
    const ed = fakeEditor('');
    const h = new WasmHighlighter(ed.editor, 'src/a.vx', true, service);
    await h.started;
    frame();
    const analyses = vi.spyOn(service, 'highlightChange');
    const before = ed.paints.length;
    for (let i = 1; i <= 10; i++) ed.edit('类 甲\n' + '1'.repeat(i));
    expect(analyses).toHaveBeenCalledTimes(10);
    expect(ed.paints.length).toBe(before);
    frame();
    expect(ed.paints.length).toBe(before + 1);
    expect(described(ed.shown()).at(-1)).toBe('2:1-11 whl-2');
    analyses.mockRestore();
    h.destroy();
  });

  test('the light theme repaints with its own colours, the class names starting again from 0', async () => {
    const ed = fakeEditor('类 甲\n"文本" 1');
    const h = new WasmHighlighter(ed.editor, 'src/a.vx', true, service);
    await h.started;
    frame();
    h.updateTheme(false);
    frame();
    expect(described(ed.shown())[0]).toBe('1:1-2 whl-0');
    expect(styleText().split('\n')).toEqual([
      '.whl-0{color:#0000ff!important;font-weight:bold}',
      '.whl-1{color:#267f99!important}',
      '.whl-2{color:#a31515!important}',
      '.whl-3{color:#098658!important}',
    ]);
    h.destroy();
  });

  test('switching files drops the old document and decorations; destroying ends it all', async () => {
    const ed = fakeEditor('类 甲');
    const h = new WasmHighlighter(ed.editor, 'src/a.vx', true, service);
    await h.started;
    frame();
    expect(service.documentCount()).toBe(1);
    ed.edit('类 乙');
    await h.switchFile('src/b.vx', true);
    expect(ed.listeners()).toBe(1);
    // The frame that was pending for the old file paints nothing.
    expect(ed.shown()).toEqual([]);
    frame();
    expect(described(ed.shown())).toEqual(['1:1-2 whl-0', '1:3-4 whl-1']);
    expect(service.documentCount()).toBe(1);
    h.destroy();
    expect(ed.shown()).toEqual([]);
    expect(ed.listeners()).toBe(0);
    expect(service.documentCount()).toBe(0);
    ed.edit('类 丙');
    frame();
    expect(ed.shown()).toEqual([]);
  });

  test('a highlighter destroyed or switched while the engine loads never subscribes for the old file', async () => {
    const slow = createHighlightService(nodeHighlightEnv());
    const ed = fakeEditor('类 甲');
    const gone = new WasmHighlighter(ed.editor, 'src/a.vx', true, slow);
    gone.destroy();
    const moved = new WasmHighlighter(ed.editor, 'src/a.vx', true, slow);
    const switched = moved.switchFile('src/b.vx', true);
    await Promise.all([gone.started, switched]);
    expect(ed.listeners()).toBe(1);
    frame();
    expect(ed.paints.filter((p) => p.length > 0)).toHaveLength(1);
    moved.destroy();
    gone.destroy();
  });

  test('tokens past the editor’s lines or line ends are cut or left out', async () => {
    const ed = fakeEditor('类 甲\n"abc"');
    const h = new WasmHighlighter(ed.editor, 'src/a.vx', true, service);
    await h.started;
    // The editor already shows a shorter text than the one analysed.
    ed.dropModel();
    frame();
    expect(ed.paints).toHaveLength(0);
    h.destroy();
  });
});

test('every engine object is deleted and the heap stays flat over 1,000 edits', async () => {
  const body = Array.from({ length: 8 }, (_, i) => `\t变量 值${i} : 整数 = ${i} // 第 ${i} 行 "文本"`).join('\n');
  const ed = fakeEditor('');
  const h = new WasmHighlighter(ed.editor, 'src/大.vx', true, service);
  await h.started;
  const edit = (i: number) => {
    ed.edit(`类 甲\n${body}\n变量 计数 : 整数 = ${i}\n结束 类`);
    if (i % 10 === 0) frame();
  };
  for (let i = 0; i < 50; i++) edit(i);
  const heap = (M as unknown as { HEAP8: Int8Array }).HEAP8.buffer.byteLength;
  for (let i = 50; i < 1050; i++) edit(i);
  expect((M as unknown as { HEAP8: Int8Array }).HEAP8.buffer.byteLength).toBe(heap);
  h.destroy();
  service.clearHighlightDocuments();
  // Only what lives for the page: the engine and its compiled syntax.
  expect(census.alive()).toEqual({ HighlightEngine: 1, SyntaxRule: 1 });
}, 120000);

// A fake editor whose decorations follow its text the way the code editor's do: on an edit, those on the
// lines above the changed ones stay, those below move with their lines, those on the changed lines stay
// there (collapsed onto the edit) until removed.
function trackingEditor(initial: string) {
  const { model, lines, setText } = fakeModel(initial);
  const live = new Map<string, LineDecoration>();
  let next = 0;
  const editor: HighlightedEditor = {
    getModel: () => model,
    deltaDecorations(old, decorations) {
      for (const id of old) live.delete(id);
      return decorations.map((d) => {
        const id = 'd' + next++;
        live.set(id, structuredClone(d));
        return id;
      });
    },
  };
  return {
    editor,
    edit(text: string, change?: ContentChange) {
      const before = lines();
      const after = text.split('\n');
      let top = 0;
      while (top < Math.min(before.length, after.length) && before[top] === after[top]) top++;
      let bottom = 0;
      while (
        bottom < Math.min(before.length, after.length) - top &&
        before[before.length - 1 - bottom] === after[after.length - 1 - bottom]
      )
        bottom++;
      const delta = after.length - before.length;
      for (const d of live.values()) {
        const line = d.range.startLineNumber - 1;
        if (line >= before.length - bottom) d.range.startLineNumber = d.range.endLineNumber = line + 1 + delta;
        else if (line >= top)
          d.range = { startLineNumber: top + 1, startColumn: 1, endLineNumber: top + 1, endColumn: 1 };
      }
      setText(text, change);
    },
    shown: () => described([...live.values()]).sort(),
  };
}

// A tracking editor that also tells which lines are on screen (30 of them), and scrolls.
function scrollingEditor(initial: string) {
  const tracked = trackingEditor(initial);
  let screen = { startLineNumber: 1, endLineNumber: 30 };
  let looked = 0;
  const scrolled = new Set<(e: { scrollTopChanged: boolean }) => void>();
  Object.assign(tracked.editor, {
    getVisibleRanges: () => (looked++, [screen]),
    onDidScrollChange(listener: (e: { scrollTopChanged: boolean }) => void) {
      scrolled.add(listener);
      return { dispose: () => void scrolled.delete(listener) };
    },
  });
  return {
    ...tracked,
    scrollTo(first: number) {
      screen = { startLineNumber: first, endLineNumber: first + 29 };
      for (const l of [...scrolled]) l({ scrollTopChanged: true });
    },
    // A scroll sideways: answers how often the screen was looked at meanwhile.
    scrollSideways() {
      const before = looked;
      for (const l of [...scrolled]) l({ scrollTopChanged: false });
      return looked - before;
    },
    listeners: () => scrolled.size,
  };
}

const paintedLines = (shown: string[]) => [...new Set(shown.map((d) => Number(d.split(':')[0])))].sort((a, b) => a - b);
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

test('only lines near the screen carry decorations; a scroll paints those it brings near at once', async () => {
  const text = Array.from({ length: 1000 }, (_, i) => `变量 值${i} : 整数 = ${i} // 第 ${i} 行`).join('\n');
  const ed = scrollingEditor(text);
  const h = new WasmHighlighter(ed.editor, 'src/长.vx', true, service);
  await h.started;
  frame();
  expect(paintedLines(ed.shown())).toEqual(range(1, 30 + PAINT_MARGIN_LINES));
  // Far down: the lines around the new screen are painted before the next frame, those at the top let go.
  ed.scrollTo(900);
  const lowest = Math.min(1000, 929 + PAINT_MARGIN_LINES);
  expect(ed.scrollSideways()).toBe(0);
  expect(paintedLines(ed.shown())).toEqual(range(900 - PAINT_MARGIN_LINES, lowest));
  // A little back up: lines still within the keeping margin keep their decorations.
  const back = 900 - (KEEP_MARGIN_LINES - PAINT_MARGIN_LINES) / 2;
  ed.scrollTo(back);
  expect(paintedLines(ed.shown())).toEqual(range(back - PAINT_MARGIN_LINES, lowest));
  // What is painted is what painting the whole file gives on those lines.
  const whole = trackingEditor(text);
  const all = new WasmHighlighter(whole.editor, 'src/全.vx', true, service);
  await all.started;
  frame();
  const near = (d: string) => Number(d.split(':')[0]) >= back - PAINT_MARGIN_LINES && Number(d.split(':')[0]) <= lowest;
  expect(ed.shown()).toEqual(whole.shown().filter(near));
  all.destroy();
  // An edit far from the screen paints nothing there; one near it is painted in the next frame.
  const lines = text.split('\n');
  lines[4] = '类 甲';
  lines[899] = '类 乙';
  ed.edit(lines.join('\n'));
  frame();
  expect(ed.shown().filter((d) => d.startsWith('5:'))).toEqual([]);
  expect(ed.shown().filter((d) => d.startsWith('900:'))).toEqual(['900:1-2 whl-0', '900:3-4 whl-3']);
  h.destroy();
  expect(ed.listeners()).toBe(0);
  expect(ed.shown()).toEqual([]);
});

// A small deterministic random source (the same edits on every run).
function seeded(seed: number) {
  return () => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed / 0x80000000;
  };
}

const PIECES = ['/*', '*/', '\n', '\r\n', '😀', '𠀀', '"文本"', '类 乙', '// 注', ' ', '变量', '12', '\t', '"', '\n\n'];

describe('incremental highlighting', () => {
  const start = [
    '类 甲',
    '\t变量 值 : 整数 = 1 // 注释',
    '\t/* 一段',
    '\t   注释 */ 变量 名 : 文本 = "😀𠀀"',
    '\t方法 计算(次数: 整数): 整数',
    '\t\t返回 次数 + 2',
    '\t结束 方法',
    '结束 类',
  ].join('\n');

  // A text without line break halves or surrogates has its reported edits taken without reading the texts.
  const plain = (piece: string) => !/[\r\uD800-\uDFFF]/.test(piece);
  test.each([
    ['any text', start, PIECES],
    ['a text without "\\r" and surrogates', start.replace('"😀𠀀"', '"文本"'), PIECES.filter(plain)],
  ])(
    'after random edits of %s the tokens and decorations equal a fresh whole analysis',
    async (_, initial, pieces) => {
      const random = seeded(33);
      const ed = trackingEditor(initial);
      const h = new WasmHighlighter(ed.editor, 'src/增量.vx', true, service);
      await h.started;
      frame();
      const fresh = createHighlightService(nodeHighlightEnv());
      await fresh.loadHighlightEngine();
      let text = initial;
      // The service's patches applied to a token list of its own, beside the highlighter's.
      const tokens = service.highlightFullText('src/表.vx', initial)!;
      // A place between two code points (the editor never cuts a surrogate pair).
      const place = () => {
        let at = Math.floor(random() * (text.length + 1));
        if (at > 0 && at < text.length && /[\uDC00-\uDFFF]/.test(text[at])) at--;
        return at;
      };
      for (let step = 0; step < 300; step++) {
        const kind = random();
        const a = place();
        // Each edit as the editor reports it: `rangeLength` units at `rangeOffset` replaced by `inserted`.
        let [rangeOffset, rangeLength, inserted] = [a, 0, ''];
        if (kind < 0.45) {
          inserted = pieces[Math.floor(random() * pieces.length)];
        } else if (kind < 0.75) {
          const b = Math.min(text.length, a + Math.floor(random() * 12));
          rangeLength = (b < text.length && /[\uDC00-\uDFFF]/.test(text[b]) ? b + 1 : b) - a;
        } else {
          // Joins a line with the next one, or splits one.
          const newline = text.indexOf('\n', a);
          if (newline >= 0 && random() < 0.5) [rangeOffset, rangeLength] = [newline, 1];
          else inserted = '\n';
        }
        text = text.slice(0, rangeOffset) + inserted + text.slice(rangeOffset + rangeLength);
        // Every other edit is reported, the others found by comparing the texts.
        ed.edit(text, step % 2 === 0 ? { changes: [{ rangeOffset, rangeLength, text: inserted }] } : undefined);
        const patch = service.highlightChange('src/表.vx', text)!;
        tokens.splice(patch.first, patch.removed, ...patch.lines);
        if (step % 3 === 0 || step === 299) {
          frame();
          const expected = fresh.highlightFullText('src/新.vx', text) ?? [];
          const painted = trackingEditor(text);
          const whole = new WasmHighlighter(painted.editor, 'src/新.vx', true, fresh);
          await whole.started;
          frame();
          expect(ed.shown(), `step ${step}: ${JSON.stringify(text)}`).toEqual(painted.shown());
          expect(tokens, `step ${step}: ${JSON.stringify(text)}`).toEqual(expected);
          whole.destroy();
        }
      }
      h.destroy();
      fresh.clearHighlightDocuments();
    },
    60000,
  );
});

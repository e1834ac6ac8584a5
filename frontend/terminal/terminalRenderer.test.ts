import { describe, expect, test } from 'vitest';
import { TerminalBuffer } from './TerminalBuffer';
import { cellMetrics, drawTerminal, terminalFonts, type FrameInput } from './terminalRenderer';
import { RecordingContext } from './testing/recordingContext';

const E = '\x1b';
const fonts = terminalFonts('JetBrains Mono', 13);
const colors = { text: '#cccccc', background: '#1e1e1e', cursor: '#569cd6', dark: true };

function draw(text: string, frame: Partial<FrameInput> = {}, cols = 10, rows = 3) {
  const buffer = new TerminalBuffer(cols, rows);
  buffer.write(text);
  const ctx = new RecordingContext();
  const offset = drawTerminal(ctx as unknown as CanvasRenderingContext2D, {
    buffer,
    scrollOffset: 0,
    selection: null,
    cell: { width: 8, height: 19 },
    fonts,
    colors,
    cursorStyle: 'bar',
    cursorBlink: false,
    now: 0,
    width: cols * 8,
    height: rows * 19,
    ...frame,
  });
  return { ctx, offset, buffer };
}

describe('cell metrics and fonts', () => {
  test('the width is measured over ten M, the height from the line height; 0.6 of the size without a context', () => {
    expect(cellMetrics(new RecordingContext(7.8) as never, fonts, 13, 1.4)).toEqual({ width: 8, height: 19 });
    expect(cellMetrics(null, fonts, 13, 1.4)).toEqual({ width: 8, height: 19 });
    expect(cellMetrics(null, fonts, 20, 1)).toEqual({ width: 12, height: 20 });
  });

  test('the font names the family, then the fallbacks; bold and italic go in front', () => {
    expect(fonts).toEqual({
      normal: "13px 'JetBrains Mono', 'Noto Sans Mono', monospace",
      bold: "bold 13px 'JetBrains Mono', 'Noto Sans Mono', monospace",
      italic: "italic 13px 'JetBrains Mono', 'Noto Sans Mono', monospace",
      boldItalic: "bold italic 13px 'JetBrains Mono', 'Noto Sans Mono', monospace",
    });
  });
});

describe('drawing a frame', () => {
  test('backgrounds are painted as runs over the full row, then the text on the grid', () => {
    const { ctx } = draw(`${E}[41mab${E}[0m c${E}[42;1;3md`);
    const [area, red, green] = ctx.rects();
    expect(area).toMatchObject({ style: '#1e1e1e', x: 0, y: 0, w: 80, h: 57 });
    expect(red).toMatchObject({ style: '#cd3131', x: 0, y: 0, w: 16, h: 19 });
    expect(green).toMatchObject({ style: '#0dbc79', x: 32, w: 8 });
    expect(ctx.texts().map((t) => [t.text, t.x, t.y, t.style])).toEqual([
      ['a', 0, 14, '#cccccc'],
      ['b', 8, 14, '#cccccc'],
      ['c', 24, 14, '#cccccc'],
      ['d', 32, 14, '#cccccc'],
    ]);
    expect(ctx.texts()[3].font).toBe(fonts.boldItalic);
  });

  test('a selection is painted under the backgrounds, in the colour of the mode', () => {
    const selection = { start: { row: 0, col: 1 }, end: { row: 1, col: 2 } };
    for (const dark of [true, false]) {
      const { ctx } = draw(`${E}[44mx`, { selection, colors: { ...colors, dark } });
      const fill = dark ? 'rgba(100, 150, 255, 0.3)' : 'rgba(50, 100, 200, 0.3)';
      const painted = ctx.rects().filter((r) => r.style !== colors.cursor);
      expect(painted.slice(1).map((r) => [r.style, r.x, r.y, r.w])).toEqual([
        [fill, 8, 0, 72],
        ['#2472c8', 0, 0, 8],
        [fill, 0, 19, 24],
      ]);
    }
  });

  test('wide characters, surrogate pairs, dim and underlined cells', () => {
    const { ctx } = draw(`岚${E}[4m枢${E}[0m😀${E}[2mz`);
    expect(ctx.texts().map((t) => [t.text, t.x, t.alpha])).toEqual([
      ['岚', 0, 1],
      ['枢', 16, 1],
      ['😀', 32, 1],
      ['z', 48, 0.5],
    ]);
    // The underline of a wide character spans both of its cells.
    expect(ctx.rects().find((r) => r.h === 1)).toMatchObject({ x: 16, y: 18, w: 16, style: '#cccccc' });
  });

  test.each([
    ['bar', { x: 16, y: 19, w: 2, h: 19 }],
    ['underline', { x: 16, y: 36, w: 8, h: 2 }],
    ['block', { x: 16, y: 19, w: 8, h: 19 }],
  ])('the %s cursor', (cursorStyle, rect) => {
    const { ctx } = draw('\r\nab', { cursorStyle });
    expect(ctx.rects().at(-1)).toMatchObject({ ...rect, style: '#569cd6', alpha: 0.8 });
  });

  test('a block cursor redraws its character in the background colour', () => {
    const { ctx } = draw(`ab${E}[D`, { cursorStyle: 'block' });
    expect(ctx.texts().at(-1)).toMatchObject({ text: 'b', x: 8, style: '#1e1e1e', alpha: 0.8, font: fonts.normal });
  });

  test('a blinking cursor shows in the first half of each second only', () => {
    const cursorRects = (now: number) =>
      draw('a', { cursorBlink: true, now })
        .ctx.rects()
        .filter((r) => r.style === '#569cd6');
    expect(cursorRects(1200)).toHaveLength(1);
    expect(cursorRects(1700)).toHaveLength(0);
  });

  test('scrolled up: older lines are shown, the cursor is not, and the offset is clamped', () => {
    const { ctx, offset } = draw('1\r\n2\r\n3\r\n4\r\n5', { scrollOffset: 99 });
    expect(offset).toBe(2);
    expect(ctx.texts().map((t) => t.text)).toEqual(['1', '2', '3']);
    expect(ctx.rects().filter((r) => r.style === '#569cd6')).toEqual([]);
  });

  test('only rows and columns that fit the area whole are drawn', () => {
    const { ctx } = draw('abcdefghi\r\nklm\r\nxyz', { width: 30, height: 40 });
    expect(
      ctx
        .texts()
        .map((t) => t.text)
        .join(''),
    ).toBe('abcklm');
  });
});

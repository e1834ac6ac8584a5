import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { lineText } from './terminalCells';
import { TerminalViewController, type TerminalViewSettings } from './terminalViewController';
import { RecordingContext } from './testing/recordingContext';

const settings: TerminalViewSettings = {
  fontFamily: 'JetBrains Mono',
  fontSize: 13,
  lineHeight: 1.4,
  cursorStyle: 'bar',
  cursorBlink: false,
  copyOnSelect: false,
  rightClickPaste: true,
  bellSound: false,
  colors: { text: '#cccccc', background: '#1e1e1e', cursor: '#569cd6', dark: true },
};

let frames: FrameRequestCallback[] = [];
const runFrames = () => {
  const due = frames;
  frames = [];
  for (const f of due) f(0);
};

function mount(width: number, height: number, overrides: Partial<TerminalViewSettings> = {}) {
  const container = document.createElement('div');
  container.style.padding = '4px';
  const size = { width, height };
  Object.defineProperty(container, 'clientWidth', { get: () => size.width });
  Object.defineProperty(container, 'clientHeight', { get: () => size.height });
  const canvas = document.createElement('canvas');
  const ctx = new RecordingContext(7.8); // cells of 8 × 19 px at 13 px and line height 1.4
  canvas.getContext = (() => ctx) as never;
  container.appendChild(canvas);
  document.body.appendChild(container);
  const host = {
    sent: [] as string[],
    resized: [] as Array<[number, number]>,
    copied: [] as string[],
    clipboard: '',
    exits: 0,
    bells: 0,
    send(data: string) {
      this.sent.push(data);
    },
    resize(cols: number, rows: number) {
      this.resized.push([cols, rows]);
    },
    exited() {
      this.exits++;
    },
    copy(text: string) {
      this.copied.push(text);
    },
    paste() {
      return Promise.resolve(this.clipboard);
    },
    bell() {
      this.bells++;
    },
  };
  const view = new TerminalViewController(container, canvas, { ...settings, ...overrides }, 1000, host);
  view.setVisible(true);
  runFrames();
  return { view, host, ctx, size };
}

const key = (k: string, mods = '') => ({
  key: k,
  ctrlKey: mods.includes('ctrl'),
  shiftKey: mods.includes('shift'),
  altKey: false,
  metaKey: false,
  preventDefault: vi.fn(),
  stopPropagation: vi.fn(),
});
// The pixel position of a cell's middle (cells are 8 × 19).
const at = (row: number, col: number) => ({ clientX: col * 8 + 4, clientY: row * 19 + 9, button: 0 });

beforeEach(() => {
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
  vi.stubGlobal('cancelAnimationFrame', () => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

describe('grid size', () => {
  test('an 850 by 170 px container gives 8 rows, sent to the pty as soon as the view is made', () => {
    const { view, host } = mount(850, 170);
    expect(host.resized).toEqual([[105, 8]]);
    expect([view.buffer.cols, view.buffer.rows]).toEqual([105, 8]);
  });

  test('a hidden view gets 10 columns and 2 rows, and its real grid once its container has a size', () => {
    const { view, host, size } = mount(0, 0);
    expect(host.resized).toEqual([[10, 2]]);
    Object.assign(size, { width: 408, height: 200 });
    view.containerResized();
    view.containerResized();
    expect(host.resized).toEqual([
      [10, 2],
      [50, 10],
    ]);
  });

  test('the canvas holds the grid in device pixels and is drawn scaled to them', () => {
    vi.stubGlobal('devicePixelRatio', 2);
    const { view, ctx } = mount(850, 170);
    const canvas = (view as unknown as { canvas: HTMLCanvasElement }).canvas;
    expect([canvas.width, canvas.height, canvas.style.width, canvas.style.height]).toEqual([
      1680,
      304,
      '840px',
      '152px',
    ]);
    expect(ctx.transform).toEqual([2, 0, 0, 2, 0, 0]);
  });
});

describe('output and drawing', () => {
  test('any number of outputs within one frame draw once', () => {
    const { view } = mount(850, 170);
    const draw = vi.spyOn(view, 'draw');
    for (let i = 0; i < 50; i++) view.output(`line ${i}\r\n`);
    expect(frames).toHaveLength(1);
    runFrames();
    expect(draw).toHaveBeenCalledTimes(1);
  });

  test('the wheel scrolls three lines into the scrollback; new output goes back to the live screen', () => {
    const { view } = mount(850, 170);
    view.output(Array.from({ length: 20 }, (_, i) => `${i}`).join('\r\n'));
    view.wheel(-100);
    expect(view.scrollOffset).toBe(3);
    for (let i = 0; i < 10; i++) view.wheel(-1);
    expect(view.scrollOffset).toBe(view.buffer.scrollback.length);
    view.wheel(5);
    expect(view.scrollOffset).toBe(view.buffer.scrollback.length - 3);
    view.output('x');
    expect(view.scrollOffset).toBe(0);
  });

  test('the exit adds a grey line under the output and marks the terminal exited', () => {
    const { view, host } = mount(850, 170);
    view.output('$ exit');
    view.exit();
    expect(lineText(view.buffer.lines[1]).trimEnd()).toBe('[进程已退出]');
    runFrames();
    expect(host.exits).toBe(1);
  });

  test('bells sound only with the bell setting on', () => {
    const off = mount(850, 170);
    off.view.output('\x07');
    const on = mount(850, 170, { bellSound: true });
    on.view.output('\x07\x07');
    expect([off.host.bells, on.host.bells]).toEqual([0, 2]);
  });
});

describe('keys, selection and the clipboard', () => {
  test('typed keys are sent one by one, and the event stays with the terminal', () => {
    const { view, host } = mount(850, 170);
    const events = [key('l'), key('s'), key('Enter')];
    for (const e of events) view.keyDown(e);
    expect(host.sent).toEqual(['l', 's', '\r']);
    expect(events.every((e) => e.preventDefault.mock.calls.length && e.stopPropagation.mock.calls.length)).toBe(true);
  });

  test("an input method's keys stay with it; its committed text is sent once and the field emptied", () => {
    const { view, host } = mount(850, 170);
    const composingKey = key('Process');
    view.keyDown(composingKey, true);
    view.keyDown({ ...key('l'), keyCode: 229 });
    expect(host.sent).toEqual([]);
    expect(composingKey.preventDefault).not.toHaveBeenCalled();
    const field = { value: '岚枢' };
    view.typedText(field);
    view.typedText(field);
    expect([host.sent, field.value]).toEqual([['岚枢'], '']);
  });

  test('Ctrl+C copies a selection and keeps it, or interrupts without one; Ctrl+Shift+C only copies', () => {
    const { view, host } = mount(850, 170);
    view.output('hello world');
    view.keyDown(key('C', 'ctrl shift'));
    view.keyDown(key('c', 'ctrl'));
    view.doubleClick(at(0, 1));
    view.keyDown(key('c', 'ctrl'));
    view.keyDown(key('C', 'ctrl shift'));
    expect(host.sent).toEqual(['\x03']);
    expect(host.copied).toEqual(['hello', 'hello']);
    expect(view.selection).not.toBeNull();
    // A shortcut only keeps the browser from acting; it still reaches the page.
    const e = key('c', 'ctrl');
    view.keyDown(e);
    expect([e.preventDefault.mock.calls.length, e.stopPropagation.mock.calls.length]).toEqual([1, 0]);
  });

  test('a typed key clears the selection; Ctrl+A selects the whole screen', () => {
    const { view } = mount(850, 170);
    view.keyDown(key('a', 'ctrl'));
    expect(view.selection).toEqual({ start: { row: 0, col: 0 }, end: { row: 7, col: 104 } });
    view.keyDown(key('x'));
    expect(view.selection).toBeNull();
  });

  test('a drag selects from its anchor; with copy-on-select the text is copied when the button comes up', () => {
    const plain = mount(850, 170);
    const copying = mount(850, 170, { copyOnSelect: true });
    for (const { view } of [plain, copying]) {
      view.output('first line\r\nsecond line');
      view.mouseDown(at(1, 3));
      view.mouseMove(at(0, 6));
      view.endDrag();
      view.endDrag();
    }
    expect(plain.view.selection).toEqual({ start: { row: 1, col: 3 }, end: { row: 0, col: 6 } });
    expect([plain.host.copied, copying.host.copied]).toEqual([[], ['line\nseco']]);
  });

  test('the context menu copies a selection, else pastes when right-click paste is on', async () => {
    const { view, host } = mount(850, 170);
    const off = mount(850, 170, { rightClickPaste: false });
    host.clipboard = off.host.clipboard = 'ls -l\n';
    view.contextMenu();
    off.view.contextMenu();
    await Promise.resolve();
    view.output('word');
    view.doubleClick(at(0, 0));
    view.contextMenu();
    expect(host.sent).toEqual(['ls -l\n']);
    expect(off.host.sent).toEqual([]);
    expect(host.copied).toEqual(['word']);
  });

  test('a paste sends the clipboard unchanged in one write; an empty clipboard sends nothing', async () => {
    const { view, host } = mount(850, 170);
    host.clipboard = 'a\r\nb\tc\n'.repeat(1000);
    await view.paste();
    host.clipboard = '';
    await view.paste();
    expect(host.sent).toEqual(['a\r\nb\tc\n'.repeat(1000)]);
  });
});

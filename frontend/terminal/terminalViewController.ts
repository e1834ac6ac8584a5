// Everything one terminal view does between its elements and its terminal: it owns the screen buffer, turns
// the container's size into the grid, schedules at most one drawing per animation frame, and turns keys, the
// mouse, the wheel and the clipboard into selections, scrolling and input for the shell. React only mounts it
// (TerminalView); the native calls and the clipboard come in through `TerminalViewHost`.
import { TerminalBuffer } from './TerminalBuffer';
import { isShortcut, keyAction, type KeyPress } from './terminalKeys';
import { cellMetrics, drawTerminal, terminalFonts, type CellMetrics, type TerminalColors } from './terminalRenderer';
import { selectedText, wordAt, type CellPos, type Selection } from './terminalSelection';

export interface TerminalViewHost {
  send(data: string): void;
  resize(cols: number, rows: number): void;
  exited(): void;
  copy(text: string): void;
  paste(): Promise<string>;
  bell(): void;
}

export interface TerminalViewSettings {
  fontFamily: string;
  fontSize: number;
  lineHeight: number;
  cursorStyle: string;
  cursorBlink: boolean;
  copyOnSelect: boolean;
  rightClickPaste: boolean;
  bellSound: boolean;
  colors: TerminalColors;
}

const EXIT_LINE = '\r\n\x1b[90m[进程已退出]\x1b[0m\r\n';
const WHEEL_LINES = 3;
const BLINK_MS = 500;

export interface KeyDownEvent extends KeyPress {
  // 229 while an input method takes the key.
  keyCode?: number;
  preventDefault(): void;
  stopPropagation(): void;
}

interface PointerPosition {
  clientX: number;
  clientY: number;
}

export class TerminalViewController {
  readonly buffer: TerminalBuffer;
  scrollOffset = 0;
  selection: Selection | null = null;
  private dragAnchor: CellPos | null = null;
  private cellWidth = 0; // measured on the next drawing when 0
  private frame = 0;
  private visible = false;
  private gone = false;
  private blinkTimer: ReturnType<typeof setInterval> | null = null;
  private readonly observer: ResizeObserver | null = null;

  constructor(
    private readonly container: HTMLElement,
    private readonly canvas: HTMLCanvasElement,
    private settings: TerminalViewSettings,
    scrollback: number,
    private readonly host: TerminalViewHost,
  ) {
    this.measure();
    const { cols, rows } = this.gridSize();
    this.buffer = new TerminalBuffer(cols, rows, scrollback);
    this.buffer.onBell = () => {
      if (this.settings.bellSound) this.host.bell();
    };
    // The pty starts at 80 × 24: tell it the real grid at once.
    this.gridChanged(cols, rows);
    if (typeof ResizeObserver !== 'undefined') {
      this.observer = new ResizeObserver(() => this.containerResized());
      this.observer.observe(container);
    }
    this.updateBlink();
    this.whenFontLoaded();
  }

  // The page's fonts load when text first asks for them, so the first measurement may be of a fallback face:
  // once the terminal font is there, it is measured again and the screen redrawn in it.
  private whenFontLoaded(): void {
    const fonts = this.fonts.normal;
    document.fonts?.load(fonts).then(
      () => {
        if (this.gone || fonts !== this.fonts.normal) return;
        this.cellWidth = 0;
        this.requestDraw();
      },
      () => {},
    );
  }

  // ---- output ----

  output(data: string): void {
    if (this.gone) return;
    this.buffer.write(data);
    this.scrollOffset = 0;
    this.requestDraw();
  }

  exit(): void {
    if (this.gone) return;
    this.buffer.write(EXIT_LINE);
    this.host.exited();
    this.requestDraw();
  }

  // ---- settings, size and drawing ----

  setSettings(settings: TerminalViewSettings): void {
    const font = this.settings.fontFamily !== settings.fontFamily || this.settings.fontSize !== settings.fontSize;
    this.settings = settings;
    // A new font is measured on the next drawing; the grid keeps its size until the container's size changes.
    if (font) {
      this.cellWidth = 0;
      this.whenFontLoaded();
    }
    this.updateBlink();
    this.requestDraw();
  }

  setVisible(visible: boolean): void {
    this.visible = visible;
    if (visible) this.requestDraw();
  }

  private get cell(): CellMetrics {
    const { fontSize, lineHeight } = this.settings;
    const height = Math.ceil(fontSize * lineHeight);
    return { width: this.cellWidth || Math.ceil(fontSize * 0.6), height };
  }

  private get fonts() {
    return terminalFonts(this.settings.fontFamily, this.settings.fontSize);
  }

  private measure(): void {
    const ctx = this.canvas.getContext?.('2d') ?? null;
    if (!ctx) return;
    this.cellWidth = cellMetrics(ctx, this.fonts, this.settings.fontSize, this.settings.lineHeight).width;
  }

  // The container's inner size, less its padding; 800 × 400 when it has none to give.
  private available(): { width: number; height: number } {
    if (!this.container.isConnected) return { width: 800, height: 400 };
    const style = getComputedStyle(this.container);
    const px = (v: string) => parseFloat(v) || 0;
    return {
      width: this.container.clientWidth - px(style.paddingLeft) - px(style.paddingRight),
      height: this.container.clientHeight - px(style.paddingTop) - px(style.paddingBottom),
    };
  }

  gridSize(): { cols: number; rows: number } {
    const { width, height } = this.available();
    const cell = this.cell;
    return {
      cols: Math.max(10, Math.floor(width / cell.width)),
      rows: Math.max(2, Math.floor(height / cell.height)),
    };
  }

  containerResized(): void {
    if (this.gone) return;
    const { cols, rows } = this.gridSize();
    if (cols !== this.buffer.cols || rows !== this.buffer.rows) {
      this.buffer.resize(cols, rows);
      this.gridChanged(cols, rows);
    }
    this.requestDraw();
  }

  // The grid is also written on the container, where tests and the inspector can read it.
  private gridChanged(cols: number, rows: number): void {
    this.container.dataset.cols = String(cols);
    this.container.dataset.rows = String(rows);
    this.host.resize(cols, rows);
  }

  requestDraw(): void {
    if (this.frame || this.gone || !this.visible) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.draw();
    });
  }

  draw(): void {
    if (this.gone) return;
    const ctx = this.canvas.getContext?.('2d');
    if (!ctx) return;
    if (this.cellWidth === 0) this.measure();
    const cell = this.cell;
    const room = this.available();
    const width = Math.max(0, Math.min(this.buffer.cols * cell.width, room.width));
    const height = Math.max(0, Math.min(this.buffer.rows * cell.height, room.height));
    const ratio = window.devicePixelRatio || 1;
    const pixelWidth = Math.floor(width * ratio);
    const pixelHeight = Math.floor(height * ratio);
    if (this.canvas.width !== pixelWidth || this.canvas.height !== pixelHeight) {
      this.canvas.width = pixelWidth;
      this.canvas.height = pixelHeight;
      this.canvas.style.width = `${Math.floor(width)}px`;
      this.canvas.style.height = `${Math.floor(height)}px`;
    }
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    const s = this.settings;
    this.scrollOffset = drawTerminal(ctx, {
      buffer: this.buffer,
      scrollOffset: this.scrollOffset,
      selection: this.selection,
      cell,
      fonts: this.fonts,
      colors: s.colors,
      cursorStyle: s.cursorStyle,
      cursorBlink: s.cursorBlink,
      now: Date.now(),
      width,
      height,
    });
  }

  private updateBlink(): void {
    if (this.settings.cursorBlink && !this.blinkTimer && !this.gone)
      this.blinkTimer = setInterval(() => this.requestDraw(), BLINK_MS);
    else if (!this.settings.cursorBlink && this.blinkTimer) {
      clearInterval(this.blinkTimer);
      this.blinkTimer = null;
    }
  }

  // ---- keyboard and clipboard ----

  // `composing`: an input method is composing, so the key is the method's (its text comes as the commit).
  keyDown(e: KeyDownEvent, composing = false): void {
    if (composing || e.keyCode === 229) return;
    const action = keyAction(e);
    if (isShortcut(action)) {
      e.preventDefault();
      if (action.kind === 'copyOrInterrupt') {
        if (this.selection) this.copySelection();
        else this.host.send('\x03');
      } else if (action.kind === 'copy') this.copySelection();
      else if (action.kind === 'paste') void this.paste();
      else this.select({ start: { row: 0, col: 0 }, end: { row: this.buffer.rows - 1, col: this.buffer.cols - 1 } });
      return;
    }
    if (this.selection && !e.ctrlKey && !e.altKey && !e.metaKey) this.select(null);
    e.preventDefault();
    e.stopPropagation();
    if (action.kind === 'send') this.host.send(action.data);
  }

  // ---- input method ----

  // Text typed into the view's text field that no key press sent: an input method's commit or text inserted
  // into the field (a middle-click paste). The field is emptied as it is read.
  typedText(field: { value: string }): void {
    const text = field.value;
    field.value = '';
    if (text && !this.gone) this.host.send(text);
  }

  // Where a composition is shown while it is made: over the cursor's cell, in the container's coordinates.
  cursorPlace(): { left: number; top: number; height: number } {
    const cell = this.cell;
    return {
      left: this.canvas.offsetLeft + this.buffer.cursorCol * cell.width,
      top: this.canvas.offsetTop + this.buffer.cursorRow * cell.height,
      height: cell.height,
    };
  }

  copySelection(): void {
    if (!this.selection) return;
    const text = selectedText(this.buffer, this.scrollOffset, this.selection);
    if (text) this.host.copy(text);
  }

  async paste(): Promise<void> {
    const text = await this.host.paste();
    if (text && !this.gone) this.host.send(text);
  }

  private select(selection: Selection | null): void {
    this.selection = selection;
    this.requestDraw();
  }

  // ---- mouse ----

  private cellAt(e: PointerPosition): CellPos {
    const rect = this.canvas.getBoundingClientRect();
    const cell = this.cell;
    const clamp = (v: number, max: number) => Math.max(0, Math.min(max, v));
    return {
      row: clamp(Math.floor((e.clientY - rect.top) / cell.height), this.buffer.rows - 1),
      col: clamp(Math.floor((e.clientX - rect.left) / cell.width), this.buffer.cols - 1),
    };
  }

  mouseDown(e: PointerPosition & { button: number }): void {
    if (e.button !== 0) return;
    this.dragAnchor = this.cellAt(e);
    this.select(null);
    this.container.focus();
  }

  mouseMove(e: PointerPosition): void {
    if (this.dragAnchor) this.select({ start: this.dragAnchor, end: this.cellAt(e) });
  }

  // Button up, or the pointer leaving the container.
  endDrag(): void {
    if (!this.dragAnchor) return;
    this.dragAnchor = null;
    if (this.settings.copyOnSelect) this.copySelection();
  }

  doubleClick(e: PointerPosition): void {
    this.select(wordAt(this.buffer, this.scrollOffset, this.cellAt(e)));
  }

  wheel(deltaY: number): void {
    const back = this.buffer.scrollback.length;
    this.scrollOffset =
      deltaY < 0 ? Math.min(back, this.scrollOffset + WHEEL_LINES) : Math.max(0, this.scrollOffset - WHEEL_LINES);
    this.requestDraw();
  }

  contextMenu(): void {
    if (this.selection) this.copySelection();
    else if (this.settings.rightClickPaste) void this.paste();
  }

  dispose(): void {
    this.gone = true;
    this.observer?.disconnect();
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = 0;
    if (this.blinkTimer) clearInterval(this.blinkTimer);
    this.blinkTimer = null;
  }
}

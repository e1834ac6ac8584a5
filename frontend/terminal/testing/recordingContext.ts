// A 2D context that records what is drawn, for tests of the renderer and the view (jsdom has no canvas).
export type DrawOp =
  | { op: 'rect'; style: string; x: number; y: number; w: number; h: number; alpha: number }
  | { op: 'text'; text: string; x: number; y: number; style: string; font: string; alpha: number };

export class RecordingContext {
  ops: DrawOp[] = [];
  font = '';
  fillStyle = '';
  globalAlpha = 1;
  textBaseline = 'alphabetic';
  transform: number[] = [];

  constructor(private readonly charWidth = 8) {}

  clearRect(): void {
    this.ops = [];
  }
  fillRect(x: number, y: number, w: number, h: number): void {
    this.ops.push({ op: 'rect', style: this.fillStyle, x, y, w, h, alpha: this.globalAlpha });
  }
  fillText(text: string, x: number, y: number): void {
    this.ops.push({ op: 'text', text, x, y, style: this.fillStyle, font: this.font, alpha: this.globalAlpha });
  }
  measureText(text: string): { width: number } {
    return { width: text.length * this.charWidth - 0.5 };
  }
  setTransform(...m: number[]): void {
    this.transform = m;
  }

  rects(): Extract<DrawOp, { op: 'rect' }>[] {
    return this.ops.filter((o): o is Extract<DrawOp, { op: 'rect' }> => o.op === 'rect');
  }
  texts(): Extract<DrawOp, { op: 'text' }>[] {
    return this.ops.filter((o): o is Extract<DrawOp, { op: 'text' }> => o.op === 'text');
  }
}

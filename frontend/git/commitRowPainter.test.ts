import { beforeAll, describe, expect, test, vi } from 'vitest';
import { CommitRowPainter, SCROLL_SETTLE_MS } from './commitRowPainter';
import { HISTORY_ROW_HEIGHT, NODE_RADIUS, rowNode, rowSegments } from './historyGraph';
import { avatarColor, avatarLetter, refChipLook } from './historyLook';
import type { CommitInfo } from './records';
import { commit } from './testRecords';

// A log of `n` commits with lanes, labels and authors that differ from row to row, the same for a seed.
function log(n: number, seed: number): CommitInfo[] {
  let s = seed;
  const next = (m: number) => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return Math.floor(s / 65536) % m; // the high bits: the low ones of this generator repeat quickly
  };
  const refs = ['main', 'origin/main', 'tag: v1', 'topic', 'HEAD -> main'];
  return Array.from({ length: n }, (_, i) => {
    const col = next(3);
    const lines = Array.from({ length: next(4) }, () => [next(3), next(3), next(6)] as [number, number, number]);
    return commit(`c${i}-${seed}`, col, lines, {
      message: `提交 ${i} ${'x'.repeat(next(5))}`,
      author: `作者${next(4)}`,
      date: `2024-01-${String(1 + next(28)).padStart(2, '0')} 08:00`,
      refs: Array.from({ length: next(3) }, () => refs[next(refs.length)]),
    });
  });
}

// A canvas's 2D context that writes down what is drawn since the last clear: each stroke and fill with its style,
// its path and the transform it was drawn under (the scale, and the offset of its row in device pixels).
class DrawingRecorder {
  strokeStyle = '';
  fillStyle = '';
  lineWidth = 1;
  drawn: { transform: number[]; shape: string }[] = [];
  private transform: number[] = [];
  private path: string[] = [];
  setTransform(a: number, _b: number, _c: number, d: number, _e: number, f: number) {
    this.transform = [a, d, f];
  }
  clears = 0;
  clearRect() {
    this.drawn = [];
    this.clears += 1;
  }
  beginPath() {
    this.path = [];
  }
  moveTo(x: number, y: number) {
    this.path.push(`M ${x} ${y}`);
  }
  lineTo(x: number, y: number) {
    this.path.push(`L ${x} ${y}`);
  }
  bezierCurveTo(...xy: number[]) {
    this.path.push(`C ${xy.join(' ')}`);
  }
  arc(x: number, y: number, r: number, from: number, to: number) {
    this.path.push(`A ${x} ${y} ${r} ${from} ${to}`);
  }
  stroke() {
    this.draw(`stroke ${this.lineWidth} ${this.strokeStyle}: ${this.path.join(' ')}`);
  }
  fill() {
    this.draw(`fill ${this.fillStyle}: ${this.path.join(' ')}`);
  }
  private draw(shape: string) {
    this.drawn.push({ transform: this.transform, shape });
  }
}
const recorders = new WeakMap<HTMLCanvasElement, DrawingRecorder>();
beforeAll(() => {
  HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement) {
    if (!recorders.has(this)) recorders.set(this, new DrawingRecorder());
    return recorders.get(this)!;
  } as never;
});

function setup(height: number) {
  const box = document.createElement('div');
  const rows = document.createElement('div');
  box.append(rows);
  document.body.append(box);
  Object.defineProperty(box, 'clientHeight', { value: height });
  return { box, rows, painter: new CommitRowPainter(box, rows) };
}

const drawnRows = (rows: HTMLElement) => [...rows.querySelectorAll<HTMLElement>(':scope > .vx-commit-row')];
const lanesCanvas = (rows: HTMLElement) => rows.querySelector<HTMLCanvasElement>('canvas[data-testid="git-graph"]')!;
const translated = (el: HTMLElement) => Number(/translateY\((\d+)px\)/.exec(el.style.transform)![1]);
const indexOf = (row: HTMLElement) => translated(row) / HISTORY_ROW_HEIGHT;

// What a row shows, read from the document and from what the lanes' canvas drew at the row's height, against what
// its commit says it should show.
function shown(row: HTMLElement) {
  const canvas = lanesCanvas(row.parentElement!);
  const sy = canvas.height / parseFloat(canvas.style.height);
  const offset = (translated(row) - translated(canvas)) * sy;
  const lanes = recorders.get(canvas)!.drawn.filter((d) => d.transform[2] === offset);
  const avatar = row.querySelector<HTMLElement>('.vx-avatar')!;
  return {
    id: row.dataset.id,
    shortId: row.querySelector('.vx-id-chip')!.textContent,
    chips: [...row.querySelectorAll('[data-testid="git-ref-chip"]')].map((c) => [
      c.textContent,
      c.getAttribute('title'),
    ]),
    message: row.querySelector('.vx-commit-message')!.textContent,
    avatar: [avatar.textContent, avatar.style.backgroundColor],
    author: row.querySelector('.vx-commit-author')!.textContent,
    date: row.querySelector('.vx-commit-date')!.textContent,
    width: row.querySelector<HTMLElement>('.vx-commit-graph')!.style.width,
    lanesWidth: [canvas.style.width, canvas.width],
    scale: [...new Set(lanes.map((d) => `${d.transform[0]} ${d.transform[1]}`))],
    lanes: lanes.map((d) => d.shape),
  };
}

// The segments in the commit's order, then the node over them, filled and ringed.
function expected(c: CommitInfo, width: number, scale: number) {
  const node = rowNode(c);
  const probe = document.createElement('span');
  probe.style.backgroundColor = avatarColor(c.author);
  return {
    id: c.id,
    shortId: c.short_id,
    chips: c.refs.map((r) => [refChipLook(r).text, r]),
    message: c.message,
    avatar: [avatarLetter(c.author), probe.style.backgroundColor],
    author: c.author,
    date: c.date,
    width: `${width}px`,
    lanesWidth: [`${width}px`, width * scale],
    scale: [`${scale} ${scale}`],
    lanes: [
      ...rowSegments(c).map(({ points, color }) => {
        const [start, ...rest] = points.map(([x, y]) => `${x} ${y}`);
        return `stroke 1.5 ${color}: M ${start} ${rest.length === 1 ? 'L' : 'C'} ${rest.join(' ')}`;
      }),
      `fill ${node.color}: A ${node.cx} ${node.cy} ${NODE_RADIUS} 0 ${2 * Math.PI}`,
      `stroke 1 #1e1e1e: A ${node.cx} ${node.cy} ${NODE_RADIUS} 0 ${2 * Math.PI}`,
    ],
  };
}

// At least the rows first to end are drawn, each as its commit says, and at most `ahead` more on either side, and
// the lanes' canvas spans them all (and maybe more), over them. A long list draws sixteen rows beyond the visible
// ones and keeps them while ten are left; near its top or end, where fewer are left to draw, the rows drawn before
// can lie up to 22 beyond the ten that must be there.
function expectRows(
  rows: HTMLElement,
  commits: CommitInfo[],
  first: number,
  end: number,
  width: number,
  scale = 1,
  ahead = 22,
) {
  const drawn = drawnRows(rows).sort((a, b) => indexOf(a) - indexOf(b));
  const [start, stop] = [indexOf(drawn[0]), indexOf(drawn[drawn.length - 1]) + 1];
  expect(drawn.map(indexOf)).toEqual(Array.from({ length: stop - start }, (_, i) => start + i));
  expect(start <= first && stop >= end).toBe(true);
  expect(start >= Math.max(0, first - ahead) && stop <= Math.min(commits.length, end + ahead)).toBe(true);
  const canvas = lanesCanvas(rows);
  const [laned, lanedEnd] = [translated(canvas), translated(canvas) + parseFloat(canvas.style.height)].map(
    (y) => y / HISTORY_ROW_HEIGHT,
  );
  expect(laned <= start && lanedEnd >= stop).toBe(true);
  expect([canvas.height, rows.lastElementChild]).toEqual([(lanedEnd - laned) * HISTORY_ROW_HEIGHT * scale, canvas]);
  expect(recorders.get(canvas)!.drawn).toHaveLength(
    commits.slice(laned, lanedEnd).reduce((n, c) => n + c.graph_lines.length + 2, 0),
  );
  for (const row of drawn) expect(shown(row)).toEqual(expected(commits[indexOf(row)], width, scale));
}

describe('the rows drawn', () => {
  test('fifty rows or fewer are drawn whole, in order, and marked as such', () => {
    const { rows, painter } = setup(0);
    const commits = log(50, 1);
    painter.show(commits, 40, 50);
    expect(drawnRows(rows).map(indexOf)).toEqual(commits.map((_, i) => i));
    expectRows(rows, commits, 0, 50, 40, 1, 0);
    expect(lanesCanvas(rows).style.height).toBe(`${50 * HISTORY_ROW_HEIGHT}px`);
    expect(rows.classList.contains('vx-rows-whole')).toBe(true);
    expect(rows.style.height).toBe(`${50 * HISTORY_ROW_HEIGHT}px`);
  });

  // A box 400 px high shows ten rows and draws at least ten more on each side; scrolls by a few rows hand the
  // elements of the rows that left to the rows that came in, jumps hand them all.
  test.each<[string, number[]]>([
    ['down three rows a frame', Array.from({ length: 40 }, (_, i) => i * 3 * HISTORY_ROW_HEIGHT)],
    ['down and back up', [0, 200, 440, 1000, 1020, 700, 300, 0, 90]],
    ['jumps', [0, 12000, 3000, 23_960, 5, 11_111]],
  ])('a long list scrolled %s: each drawn row shows its own commit', (_name, tops) => {
    const { box, rows, painter } = setup(400);
    const commits = log(600, 7);
    painter.show(commits, 56, 50);
    expect(rows.classList.contains('vx-rows-whole')).toBe(false);
    for (const top of tops) {
      box.scrollTop = top;
      painter.follow(top, 400);
      // An offset past the end is where the box stops.
      const at = Math.min(top, 600 * HISTORY_ROW_HEIGHT - 400);
      const first = Math.max(0, Math.floor(at / HISTORY_ROW_HEIGHT) - 10);
      const end = Math.min(600, Math.ceil((at + 400) / HISTORY_ROW_HEIGHT) + 10);
      expectRows(rows, commits, first, end, 56);
    }
  });

  // Every frame that changes the document pays the browser's whole layout, paint and layer update.
  test('a steady scroll changes the rows every few frames and draws the lanes again more seldom', () => {
    const { box, rows, painter } = setup(400);
    painter.show(log(600, 17), 56, 50);
    const observer = new MutationObserver(() => {});
    observer.observe(rows, { subtree: true, childList: true, attributes: true, characterData: true });
    const lanes = recorders.get(lanesCanvas(rows))!;
    const drawn = lanes.clears;
    let changed = 0;
    for (let top = 120; top <= 40 * 120; top += 120) {
      box.scrollTop = top;
      painter.follow(top, 400);
      if (observer.takeRecords().length > 0) changed += 1;
    }
    observer.disconnect();
    expect([changed, lanes.clears - drawn]).toEqual([13, 3]);
  });

  test('a new list keeps the rows that stay, puts the elements in row order and redraws a new graph width', () => {
    const { box, rows, painter } = setup(400);
    const commits = log(600, 3);
    painter.show(commits, 56, 50);
    for (let top = 0; top <= 2400; top += 120) painter.follow(top, 400);
    box.scrollTop = 2400;
    const longer = [...commits, ...log(500, 4)];
    painter.show(longer, 70, 50);
    const order = drawnRows(rows).map(indexOf);
    expect(order).toEqual([...order].sort((a, b) => a - b));
    expectRows(rows, longer, 50, 80, 70);
    // Another list under the same rows (a search) draws its own commits.
    const other = log(600, 5);
    painter.show(other, 70, 50);
    expectRows(rows, other, 50, 80, 70);
  });

  test("a new pixel scale draws every drawn row's lanes again at it, and the rows that come later", () => {
    const { box, rows, painter } = setup(400);
    const commits = log(600, 13);
    painter.show(commits, 56, 50);
    painter.rescale(2);
    expectRows(rows, commits, 0, 20, 56, 2);
    box.scrollTop = 1200;
    painter.follow(1200, 400);
    expectRows(rows, commits, 20, 50, 56, 2);
    painter.rescale(1.5);
    expectRows(rows, commits, 20, 50, 56, 1.5);
  });

  test('a message takes its title once the pointer moves over its row, and keeps it right when the row is handed on', () => {
    const { box, rows, painter } = setup(400);
    const commits = log(600, 9);
    painter.show(commits, 56, 50);
    const messages = () => [...rows.querySelectorAll<HTMLElement>('.vx-commit-message')];
    expect(messages().filter((m) => m.hasAttribute('title'))).toHaveLength(0);
    const row = drawnRows(rows).find((r) => indexOf(r) === 2)!;
    painter.pointer(row.querySelector('.vx-commit-date'), 0);
    expect(row.querySelector('.vx-commit-message')!.getAttribute('title')).toBe(commits[2].message);
    expect(painter.commitAt(row.querySelector('.vx-avatar'), 0)).toBe(commits[2]);
    // Scrolled far enough for the row's element to show another commit.
    box.scrollTop = 4000;
    painter.follow(4000, 400);
    expect(indexOf(row)).not.toBe(2);
    expect(row.querySelector('.vx-commit-message')!.getAttribute('title')).toBe(commits[indexOf(row)].message);
    expect(painter.commitAt(row, 0)).toBe(commits[indexOf(row)]);
    expect(messages().filter((m) => m.hasAttribute('title'))).toHaveLength(1);
    expect(painter.commitAt(box, 0)).toBeNull();
  });

  test('while scrolling and for a moment after, the rows ignore the pointer; then the row under it is lit', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    try {
      const { box, rows, painter } = setup(400);
      const commits = log(600, 11);
      painter.show(commits, 56, 50);
      // The box of rows starts where the document starts (jsdom lays nothing out), so a height names a row.
      const at = (index: number) => drawnRows(rows).find((r) => indexOf(r) === index)!;
      const lit = () =>
        drawnRows(rows)
          .filter((r) => r.classList.contains('vx-row-lit'))
          .map(indexOf);
      const scrolling = () => rows.classList.contains('vx-rows-scrolling');
      painter.pointer(at(2).querySelector('.vx-commit-author'), 2 * HISTORY_ROW_HEIGHT + 5);
      expect(lit()).toEqual([2]);
      // A scroll event every 100 ms keeps the state; it ends SCROLL_SETTLE_MS after the last one. Meanwhile no
      // row is lit, also when the pointer moves.
      for (let i = 0; i < 5; i++) {
        painter.scrolled();
        painter.pointer(rows, 3 * HISTORY_ROW_HEIGHT + 5);
        expect([scrolling(), lit()]).toEqual([true, []]);
        vi.advanceTimersByTime(100);
      }
      vi.advanceTimersByTime(SCROLL_SETTLE_MS - 100 - 1);
      expect([scrolling(), lit()]).toEqual([true, []]);
      vi.advanceTimersByTime(1);
      expect([scrolling(), lit()]).toEqual([false, [3]]);
      // A click while the rows ignore the pointer lands on the box of rows: its height names the row.
      expect(painter.commitAt(rows, 2 * HISTORY_ROW_HEIGHT + 5)).toBe(commits[2]);
      expect(painter.commitAt(rows, 600 * HISTORY_ROW_HEIGHT + 5)).toBeNull();
      // The pointer leaves: nothing is lit, also after a scroll.
      painter.pointer(null, 0);
      expect(lit()).toEqual([]);
      box.scrollTop = 4000;
      painter.scrolled();
      painter.follow(4000, 400);
      vi.advanceTimersByTime(SCROLL_SETTLE_MS);
      expect([scrolling(), lit()]).toEqual([false, []]);
      // A list that goes away mid-scroll leaves no timer behind.
      painter.scrolled();
      painter.dispose();
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });
});

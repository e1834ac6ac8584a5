// The outline panel over a long outline in a scrolling box of ten rows: the rows near the view are drawn, the others
// stand in as blank space of their height, and a collapsed row stays collapsed while it is out of view.
import { act } from 'react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { useTestRoot } from '../base/testRoot';
import type { OutlineNode } from '../editor/outlineStore';

const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
vi.mock('../base/host', () => host.module);

const { OutlinePanel } = await import('./OutlinePanel');
const { useOutlineStore } = await import('../editor/outlineStore');
const { useProjectStore } = await import('../project/projectStore');

const ROW = 26;
const CLASSES = 30;
const METHODS = 20; // 30 classes of 20 methods: 630 rows

const range = (line: number, col: number) => ({ startLine: line, startCol: col, endLine: line, endCol: col + 2 });
const node = (kind: number, name: string, line: number, children: OutlineNode[] = []): OutlineNode => ({
  element: { kind, name, detail: '', range: range(line, 0), identifierRange: range(line, 3) },
  children,
});
const outline = (classes = CLASSES) =>
  Array.from({ length: classes }, (_, c) =>
    node(
      1,
      `类${c}`,
      c * 100,
      Array.from({ length: METHODS }, (_, m) => node(3, `方法${c}_${m}`, c * 100 + m + 1)),
    ),
  );

const root = useTestRoot();
// The box's layout, which the test document does not do: ten rows high, scrolled by `scrolled` pixels.
let scrolled = 0;
let box: HTMLDivElement;
beforeEach(() => {
  scrolled = 0;
  host.reset();
  useProjectStore.setState({ activeTab: 'a.vx' });
  useOutlineStore.setState({ cachedFile: 'a.vx', elements: outline() });
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const top = this.dataset.testid === 'outline-list' ? -scrolled : 0;
    return { top, bottom: top, left: 0, right: 0, width: 0, height: 0, x: 0, y: top, toJSON: () => ({}) };
  });
});
afterEach(() => vi.restoreAllMocks());

function show() {
  root.render(
    <div style={{ overflowY: 'auto' }} ref={(e) => void (box = e!)}>
      <OutlinePanel />
    </div>,
  );
  Object.defineProperty(box, 'clientHeight', { value: 10 * ROW, configurable: true });
  scrollTo(0);
}
const scrollTo = (row: number) =>
  act(() => {
    scrolled = row * ROW;
    box.dispatchEvent(new Event('scroll'));
  });
const rows = () => [...root.container.querySelectorAll('[data-kind]')].map((r) => r.textContent);
const blankRows = () =>
  [...root.container.querySelectorAll<HTMLElement>('div[aria-hidden="true"]')].reduce(
    (sum, b) => sum + parseInt(b.style.height) / ROW,
    0,
  );
// The rows in the list's order: class c is row c·21, its method m row c·21 + m + 1.
const label = (row: number) => {
  const c = Math.floor(row / (METHODS + 1));
  const m = (row % (METHODS + 1)) - 1;
  return m < 0 ? `类${c}` : `方法${c}_${m}()`;
};

test.each([0, 100, 300, 620])('scrolled to row %i: the rows in view are drawn, the far ones are blank', (row) => {
  show();
  scrollTo(row);
  const drawn = rows();
  expect(drawn.length).toBeLessThan(140);
  expect(drawn.length + blankRows()).toBe(CLASSES * (METHODS + 1));
  for (let r = row; r < Math.min(row + 10, CLASSES * (METHODS + 1)); r++) expect(drawn).toContain(label(r));
  expect(drawn).not.toContain(label(row < 300 ? 629 : 0));
});

test('a collapsed class stays collapsed while it is out of view; one that left the outline comes back expanded', async () => {
  show();
  const click = (text: string) =>
    act(() =>
      [...root.container.querySelectorAll<HTMLElement>('[data-kind]')].find((r) => r.textContent === text)!.click(),
    );
  click('类1');
  await act(() => new Promise((r) => setTimeout(r, 50)));
  expect(useProjectStore.getState().pendingGoto).toEqual({ line: 101, col: 4 });
  expect(rows()).not.toContain('方法1_0()');
  expect(rows().length + blankRows()).toBe(CLASSES * (METHODS + 1) - METHODS);
  scrollTo(500);
  expect(rows()).not.toContain('类1');
  scrollTo(0);
  expect(rows()).toContain('类1');
  expect(rows()).not.toContain('方法1_0()');
  // The outline of a shorter file, then the long one again: 类1 is a new row.
  act(() => useOutlineStore.setState({ elements: outline(1) }));
  act(() => useOutlineStore.setState({ elements: outline() }));
  expect(rows()).toContain('方法1_0()');
});

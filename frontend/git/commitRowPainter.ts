// Draws the history list's rows straight into the document, without React: a row is a clone of one template,
// and a row that shows another commit only takes the texts and attributes that differ. A scroll by a few rows
// hands the elements of the rows that left to the rows that came in, and each row is contained, so the work of
// a frame is those few rows' new texts: nothing else is styled or laid out again.
import { HISTORY_ROW_HEIGHT } from './historyGraph';
import { avatarColor, avatarLetter, refChipLook } from './historyLook';
import { drawLanes, laneCanvas } from './laneCanvas';
import type { CommitInfo } from './records';
import { rowWindow, sameWindow, type RowWindow } from './virtualWindow';

const AVATAR_SIZE = 14;
// A long list draws at least ROWS_NEAR rows beyond the visible ones on each side; when a scroll leaves fewer, it
// draws ROWS_AHEAD on each side again. A steady scroll thus changes the rows every few frames, not on every one:
// each frame that changes them pays the browser's whole layout, paint and layer update, however few they are.
const ROWS_NEAR = 10;
const ROWS_AHEAD = 16;
// The lanes' canvas spans this many rows more on each side of the drawn rows, so that a scroll by a few rows
// finds their lanes drawn already: redrawn on every frame, the canvas's new pixels were sent to the compositor
// each time.
const LANE_MARGIN = 30;
// How long after the last scroll event the list counts as still scrolling.
export const SCROLL_SETTLE_MS = 150;

// The parts of one drawn row, and what they show now, so that only changes reach the document.
interface Slot {
  row: HTMLDivElement;
  graph: HTMLDivElement;
  line: HTMLDivElement;
  id: Text;
  message: HTMLSpanElement;
  messageText: Text;
  avatar: HTMLSpanElement;
  avatarText: Text;
  avatarColor: string;
  author: Text;
  date: Text;
  index: number;
  shown: CommitInfo | null;
  graphWidth: number;
  refsKey: string;
  chips: HTMLSpanElement[];
}

// An element of `tag` with `className` and, for a text of its own, an empty text node to change later.
function part<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, withText = false) {
  const el = document.createElement(tag);
  el.className = className;
  if (withText) el.append('');
  return el;
}

function template(): HTMLDivElement {
  const row = part('div', 'vx-commit-row');
  row.dataset.testid = 'git-commit-row';
  // The room of the row's lanes, which the list's lane canvas draws over.
  const graph = part('div', 'vx-commit-graph');
  const text = part('div', 'vx-commit-text');
  const first = part('div', 'vx-commit-line');
  first.append(part('span', 'vx-id-chip', true), part('span', 'vx-commit-message', true));
  const second = part('div', 'vx-commit-line vx-commit-meta');
  const avatar = part('span', 'vx-avatar', true);
  avatar.setAttribute('aria-hidden', 'true');
  const size = `${AVATAR_SIZE}px`;
  avatar.style.cssText = `width:${size};height:${size};line-height:${size};font-size:${Math.round(AVATAR_SIZE * 0.6)}px`;
  second.append(avatar, part('span', 'vx-commit-author', true), part('span', 'vx-commit-date', true));
  text.append(first, second);
  row.append(graph, text);
  return row;
}

function slotOf(row: HTMLDivElement): Slot {
  const graph = row.firstElementChild as HTMLDivElement;
  const [line, meta] = row.lastElementChild!.children as unknown as [HTMLDivElement, HTMLDivElement];
  const [id, message] = line.children as unknown as [HTMLSpanElement, HTMLSpanElement];
  const [avatar, author, date] = meta.children as unknown as HTMLSpanElement[];
  return {
    row,
    graph,
    line,
    id: id.firstChild as Text,
    message,
    messageText: message.firstChild as Text,
    avatar,
    avatarText: avatar.firstChild as Text,
    avatarColor: '',
    author: author.firstChild as Text,
    date: date.firstChild as Text,
    index: -1,
    shown: null,
    graphWidth: -1,
    refsKey: '',
    chips: [],
  };
}

function setText(node: Text, value: string) {
  if (node.data !== value) node.data = value;
}

function chip(label: string): HTMLSpanElement {
  const look = refChipLook(label);
  const span = document.createElement('span');
  span.dataset.testid = 'git-ref-chip';
  span.className = 'vx-ref-chip';
  span.title = label;
  span.style.cssText = `background-color:${look.background};color:${look.color};border-color:${look.border}`;
  span.textContent = look.text;
  return span;
}

function fill(slot: Slot, c: CommitInfo, index: number, width: number) {
  if (slot.index !== index) {
    slot.row.style.transform = `translateY(${index * HISTORY_ROW_HEIGHT}px)`;
    slot.index = index;
  }
  const before = slot.shown;
  slot.shown = c;
  if (slot.graphWidth !== width) {
    slot.graph.style.width = `${width}px`;
    slot.graphWidth = width;
  }
  if (before === c) return;
  if (slot.row.dataset.id !== c.id) slot.row.dataset.id = c.id;
  setText(slot.id, c.short_id);
  const refsKey = c.refs.join('\0');
  if (refsKey !== slot.refsKey) {
    for (const old of slot.chips) old.remove();
    slot.chips = c.refs.map(chip);
    for (const made of slot.chips) slot.line.insertBefore(made, slot.message);
    slot.refsKey = refsKey;
  }
  // The full message shows on hover: the title is given when the pointer moves over the row (see `pointer`), as a
  // page rule on titles would otherwise restyle every row that takes a new one.
  if (slot.message.hasAttribute('title') && slot.message.title !== c.message) slot.message.title = c.message;
  setText(slot.messageText, c.message);
  if (before?.author !== c.author || slot.avatarText.data === '') {
    const color = avatarColor(c.author);
    if (slot.avatarColor !== color) slot.avatar.style.backgroundColor = slot.avatarColor = color;
    setText(slot.avatarText, avatarLetter(c.author));
  }
  setText(slot.author, c.author);
  setText(slot.date, c.date);
}

export class CommitRowPainter {
  private readonly template = template();
  private readonly lanes = laneCanvas();
  private slots = new Map<number, Slot>();
  private readonly bySlot = new WeakMap<Element, Slot>();
  private commits: readonly CommitInfo[] = [];
  private width = 0;
  private scale = 1;
  private windowed = false;
  private drawn: RowWindow = { start: 0, end: 0 };
  // The rows whose lanes the canvas holds now.
  private laned: RowWindow = { start: 0, end: 0 };
  private top = 0;
  private height = 0;
  private lastScroll = 0;
  private settle: ReturnType<typeof setTimeout> | null = null;
  private pointerY: number | null = null;
  private lit: Slot | null = null;

  // `rows` holds the rows (and is as high as all of them); `box` is the scrolling box around it.
  constructor(
    private readonly box: HTMLElement,
    private readonly rows: HTMLElement,
  ) {}

  // A new list (a new page, another filter) or graph width: every drawn row is checked, the unchanged ones
  // are left alone. A list of `whole` rows or fewer is drawn entire.
  show(commits: readonly CommitInfo[], width: number, whole: number) {
    this.top = this.box.scrollTop;
    this.height = this.box.clientHeight;
    this.commits = commits;
    this.width = width;
    this.windowed = commits.length > whole;
    this.rows.classList.toggle('vx-rows-whole', !this.windowed);
    this.rows.style.height = `${commits.length * HISTORY_ROW_HEIGHT}px`;
    this.draw(true);
    // Scrolls leave the elements in the order they were made; a new list puts them back in the order of the
    // rows, as a reader of the document meets them; the lanes' canvas comes last, over the rows.
    const ordered: Element[] = [...this.slots.keys()].sort((a, b) => a - b).map((i) => this.slots.get(i)!.row);
    ordered.push(this.lanes);
    if (ordered.some((el, i) => this.rows.children[i] !== el)) this.rows.append(...ordered);
  }

  // The lanes' device pixels per CSS pixel changed (see `laneScale`): the drawn rows draw their lanes again.
  rescale(scale: number) {
    if (scale === this.scale) return;
    this.scale = scale;
    this.draw(true);
  }

  // The box scrolled to `top` or changed its height: both measured by the caller before anything is written,
  // so that reading them costs no layout.
  follow(top: number, height: number) {
    this.top = top;
    this.height = height;
    this.draw(false);
  }

  // The box scrolled. While it scrolls, and a moment after, its rows ignore the pointer and none is lit: otherwise
  // the browser finds on every frame which moving row lies under a pointer at rest, restyles the rows it leaves
  // and enters and sends their pointer events. Once the list stands still, the row under the pointer is lit
  // again (the browser itself looks again only when the pointer moves).
  scrolled() {
    this.lastScroll = performance.now();
    if (this.settle !== null) return;
    this.light(null);
    this.rows.classList.add('vx-rows-scrolling');
    const wait = (ms: number) => {
      this.settle = setTimeout(() => {
        const left = this.lastScroll + SCROLL_SETTLE_MS - performance.now();
        if (left > 0) return wait(left);
        this.settle = null;
        this.rows.classList.remove('vx-rows-scrolling');
        if (this.pointerY !== null) this.light(this.slots.get(this.indexAt(this.pointerY)) ?? null);
      }, ms);
    };
    wait(SCROLL_SETTLE_MS);
  }

  // The list goes away: nothing is left waiting for it.
  dispose() {
    if (this.settle !== null) clearTimeout(this.settle);
    this.settle = null;
  }

  // The commit of the row an event at `clientY` happened in. While the rows ignore the pointer the event lands on
  // the element around them, and the row is the one at that height.
  commitAt(target: EventTarget | null, clientY: number): CommitInfo | null {
    const row = target instanceof Element ? target.closest('.vx-commit-row') : null;
    if (row) return this.bySlot.get(row)?.shown ?? null;
    return target === this.rows ? (this.commits[this.indexAt(clientY)] ?? null) : null;
  }

  // The pointer moved to `clientY` over `target`, or (null) left the list: the row under it is lit, and its
  // message takes its title.
  pointer(target: EventTarget | null, clientY: number) {
    if (target === null) {
      this.pointerY = null;
      this.light(null);
      return;
    }
    this.pointerY = clientY;
    if (this.settle !== null) return;
    const row = target instanceof Element ? target.closest('.vx-commit-row') : null;
    const slot = (row && this.bySlot.get(row)) ?? null;
    this.light(slot);
    if (slot?.shown && slot.message.title !== slot.shown.message) slot.message.title = slot.shown.message;
  }

  private indexAt(clientY: number) {
    return Math.floor((clientY - this.rows.getBoundingClientRect().top) / HISTORY_ROW_HEIGHT);
  }

  private light(slot: Slot | null) {
    if (this.lit === slot) return;
    this.lit?.row.classList.remove('vx-row-lit');
    slot?.row.classList.add('vx-row-lit');
    this.lit = slot;
  }

  private draw(refill: boolean) {
    const count = this.commits.length;
    let next: RowWindow = { start: 0, end: count };
    if (this.windowed) {
      const near = rowWindow(count, this.top, this.height, HISTORY_ROW_HEIGHT, ROWS_NEAR);
      if (!refill && near.start >= this.drawn.start && near.end <= this.drawn.end) return;
      next = rowWindow(count, this.top, this.height, HISTORY_ROW_HEIGHT, ROWS_AHEAD);
    }
    if (!refill && sameWindow(next, this.drawn)) return;
    // Rows that stay keep their elements; the elements of rows that left go to the rows that came in.
    const free: Slot[] = [];
    for (const [index, slot] of this.slots)
      if (index < next.start || index >= next.end) {
        free.push(slot);
        this.slots.delete(index);
      }
    for (let index = next.start; index < next.end; index++) {
      let slot = this.slots.get(index);
      if (!slot) {
        slot = free.pop() ?? this.make();
        this.slots.set(index, slot);
      }
      // A lit row handed on to another place no longer lies under the pointer.
      if (slot === this.lit && slot.index !== index) this.light(null);
      if (refill || slot.index !== index) fill(slot, this.commits[index], index, this.width);
    }
    for (const slot of free) {
      if (slot === this.lit) this.light(null);
      slot.row.remove();
      this.bySlot.delete(slot.row);
    }
    this.drawn = next;
    if (refill || next.start < this.laned.start || next.end > this.laned.end) {
      const margin = this.windowed ? LANE_MARGIN : 0;
      this.laned = { start: Math.max(0, next.start - margin), end: Math.min(count, next.end + margin) };
      drawLanes(this.lanes, this.commits, this.laned.start, this.laned.end, this.width, this.scale);
    }
  }

  private make(): Slot {
    const slot = slotOf(this.template.cloneNode(true) as HTMLDivElement);
    this.bySlot.set(slot.row, slot);
    this.rows.insertBefore(slot.row, this.lanes.parentNode === this.rows ? this.lanes : null);
    return slot;
  }
}

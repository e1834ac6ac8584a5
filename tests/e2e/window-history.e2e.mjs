// The Git history list in the product window, with the pointer and the wheel as WebKitWebDriver's input
// actions (lib/webdriver.mjs): WebKitGTK hit tests them, styles :hover and scrolls the list as for a person's.
// The repository is made with `git`: sixty commits on a main line with topic branches merged back, so the list
// scrolls and its graph has two lanes. The tests run in order on one launch: the highlight follows the pointer
// from row to row, no row is lit or hovered while the list moves and a click meanwhile opens the commit drawn
// under the pointer, and after a turn of the wheel the row under the resting pointer is lit and opens on a click.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { makeHistoryRepo } from './lib/historyRepo.mjs';
import { windowIde } from './lib/ide.mjs';

const ROW = '[data-testid="git-commit-row"]';
let scratch;
let project;
let ide;
let s;

const git = (...args) =>
  execFileSync('git', args, { cwd: project, encoding: 'utf8', env: { ...process.env, HOME: scratch } }).trim();

before(async () => {
  scratch = mkdtempSync(join(process.env.VX_TEST_TMP ?? tmpdir(), 'vx-window-history-'));
  project = join(scratch, '历史');
  makeHistoryRepo(project, 60, { env: { ...process.env, HOME: scratch } });
  // A tall bottom panel on the history tab, so several rows show at once.
  ide = await windowIde({
    project,
    layout: { bottomPanel: { visible: true, width: 0, height: 420, collapsed: false }, bottomActiveTab: 'gitlog' },
  });
  s = ide.d.session;
  // The X pointer the window driver left over the window goes outside it: nothing of it (a crossing when
  // something opens under it) reaches the page beside the driver's pointer.
  await ide.d.xdotool('mousemove', '--sync', '1599', '999');
  await s.until(
    (row, head) => !!document.querySelector(`${row}[data-id="${head}"]`),
    'the top row',
    30000,
    ROW,
    git('rev-parse', 'HEAD'),
  );
});

after(async () => {
  await ide?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// Runs in the page: the list's box, the row drawn at viewport height `y` with what it shows, the rows whose
// background is lit and the row the page counts as hovered.
function listAt(row, y) {
  const list = document.querySelector('[data-testid="git-log-list"]');
  const rows = [...list.querySelectorAll(row)];
  const box = list.getBoundingClientRect();
  const at = rows.find((r) => {
    const b = r.getBoundingClientRect();
    return b.top <= y && y < b.bottom;
  });
  return {
    box: { left: box.left, top: box.top, width: box.width, height: box.height },
    scrollTop: list.scrollTop,
    rowHeight: rows[0].getBoundingClientRect().height,
    at: at && {
      id: at.dataset.id,
      short: at.querySelector('.vx-id-chip').textContent,
      message: at.querySelector('.vx-commit-message').textContent,
    },
    lit: rows.filter((r) => getComputedStyle(r).backgroundColor !== 'rgba(0, 0, 0, 0)').map((r) => r.dataset.id),
    hovered: list.querySelector(`${row}:hover`)?.dataset.id ?? null,
  };
}
const state = (y) => s.run(listAt, ROW, y);

// The middle of the list's `n`th shown row (from 0) at the current scroll position.
async function rowMiddle(n) {
  const { box, scrollTop, rowHeight: height } = await state(0);
  const x = Math.round(box.left + box.width / 2);
  return { x, y: Math.round(box.top + (n + 1) * height - (scrollTop % height) - height / 2) };
}

// Waits until the one lit row is the one drawn under the pointer at `y`, and answers what the list shows.
const litUnder = (y, what) =>
  s.until(
    `(row, y) => {
      const seen = (${listAt})(row, y);
      return seen.at && seen.lit.length === 1 && seen.lit[0] === seen.at.id && seen;
    }`,
    what,
    10000,
    ROW,
    y,
  );

// The commit detail opened by a click shows that commit: its short id and message. The list comes back first,
// so that a wrong commit fails this test only.
async function detailShows(commit) {
  const shown = await s.until(() => {
    const detail = document.querySelector('[data-testid="git-commit-detail"]');
    return detail && { short: detail.querySelector('.vx-id-chip')?.textContent, text: detail.textContent };
  }, 'the commit detail');
  await s.click(await s.find('[aria-label="返回列表"]'));
  await s.until((row) => !!document.querySelector(row), 'the list again', 10000, ROW);
  assert.equal(shown.short, commit.short, 'the short id of the clicked commit');
  assert.ok(commit.id.startsWith(commit.short));
  assert.ok(shown.text.includes(git('log', '-1', '--format=%s', commit.id)), 'its message as git has it');
}

test('the highlight follows the pointer from row to row', async () => {
  const { x } = await rowMiddle(0);
  // Down the rows by their elements, then back up by viewport points.
  const ids = git('log', '--format=%H', '--topo-order', '-5').split('\n');
  for (const id of ids.slice(1)) {
    await s.moveTo({ element: await s.find(`${ROW}[data-id="${id}"]`) });
    const seen = await s.until(
      (row) => {
        const list = document.querySelector('[data-testid="git-log-list"]');
        const lit = [...list.querySelectorAll(row)].filter((r) => r.classList.contains('vx-row-lit'));
        return lit.length === 1 && { lit: lit[0].dataset.id, hovered: list.querySelector(`${row}:hover`)?.dataset.id };
      },
      `the highlight on ${id}`,
      10000,
      ROW,
    );
    assert.deepEqual(seen, { lit: id, hovered: id });
  }
  for (const n of [2, 0]) {
    const { y } = await rowMiddle(n);
    await s.moveTo({ x, y });
    const seen = await litUnder(y, `the highlight on row ${n}`);
    assert.equal(seen.hovered, seen.at.id);
  }
});

test('while the list moves no row is lit or hovered; a click meanwhile opens the commit under the pointer', async () => {
  const { x, y } = await rowMiddle(2);
  await s.moveTo({ x, y });
  await litUnder(y, 'the highlight under the pointer');
  // A scroll that goes on: a pixel back and forth every 20 ms, from 200 px (five rows) down.
  await s.run(() => {
    const el = document.querySelector('[data-testid="git-log-list"]');
    el.scrollTop = 200;
    window.__vxJiggle = setInterval(() => (el.scrollTop = el.scrollTop === 200 ? 201 : 200), 20);
  });
  try {
    await new Promise((r) => setTimeout(r, 300));
    // The pointer moves a little over the moving rows, as a hand does before it clicks.
    await s.moveTo({ x: x + 10, y });
    const moving = await state(y);
    assert.deepEqual(moving.lit, [], 'nothing lit while the list moves');
    assert.equal(moving.hovered, null, 'no row hovered while the list moves');
    assert.ok(moving.scrollTop >= 200, `the list scrolled (${moving.scrollTop})`);
    await s.clickAt({ x: x + 10, y });
    await detailShows(moving.at);
  } finally {
    await s.run(() => clearInterval(window.__vxJiggle));
  }
});

test('after a turn of the wheel the row under the resting pointer is lit and opens on a click', async () => {
  await s.run(async () => {
    document.querySelector('[data-testid="git-log-list"]').scrollTop = 0;
    // The list hears of the scroll by the next frame.
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  });
  // Rows ignore the pointer for a moment after a scroll: the pointer comes once the list is at rest.
  await s.until(
    (row) => getComputedStyle(document.querySelector(row)).pointerEvents === 'auto',
    'the list at rest',
    10000,
    ROW,
  );
  const { x, y } = await rowMiddle(3);
  await s.moveTo({ x, y });
  const before = await litUnder(y, 'the highlight under the pointer');
  await s.wheel({ x, y }, { deltaY: 200 });
  const scrolled = await s.until(
    (top) => {
      const now = document.querySelector('[data-testid="git-log-list"]').scrollTop;
      return now > top && now;
    },
    "the wheel's scroll",
    10000,
    before.scrollTop,
  );
  const after = await litUnder(y, 'the highlight back under the resting pointer');
  assert.notEqual(after.at.id, before.at.id, `another row under the pointer (scrolled to ${scrolled})`);
  // A press and release where the pointer rests: the driver's pointer stays where the last action left it.
  await s.pointerDown();
  await s.pointerUp();
  await detailShows(after.at);
});

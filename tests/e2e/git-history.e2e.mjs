// The history view end to end: the real native side in browser mode, Chromium, and a repository made with the
// `git` program: a hundred linear commits, then two topic branches merged back, a lightweight and an annotated
// tag. The tests run in order on one page: the rows and their drawn lanes, a commit's files against
// `git show --numstat` and a file's patch, paging the rest of the log in by scrolling, the pointer over a list
// that scrolls, and a reset through the dialog, checked with `git`.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, startServer } from './harness.mjs';
import { openWithLayout } from './lib/browser.mjs';
import { openProject } from './lib/editorPage.mjs';
import { makeHistoryRepo } from './lib/historyRepo.mjs';
import { until } from './lib/wait.mjs';

let scratch;
let project;
let server;
let browser;
let control;
let page;
let clock;
const ids = {};

function git(...args) {
  return execFileSync('git', args, {
    cwd: project,
    encoding: 'utf8',
    env: {
      ...process.env,
      HOME: scratch,
      GIT_CONFIG_NOSYSTEM: '1',
      GIT_AUTHOR_DATE: `@${clock} +0800`,
      GIT_COMMITTER_DATE: `@${clock} +0800`,
    },
  }).trim();
}

// One commit a minute after the last, so the log's time order is fixed.
function commit(name, message) {
  clock += 60;
  git('add', '-A');
  git('commit', '-q', '-m', message);
  ids[name] = git('rev-parse', 'HEAD');
}

function merge(name, branch, message) {
  clock += 60;
  git('merge', '-q', '--no-ff', '-m', message, branch);
  ids[name] = git('rev-parse', 'HEAD');
}

const history = () => page.getByTestId('git-history');
const row = (id) => page.locator(`[data-testid="git-commit-row"][data-id="${id}"]`);
const count = async () => (await page.getByTestId('git-log-count').innerText()).replace(/[()]/g, '');

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-history-e2e-'));
  project = join(scratch, '历史');
  ({ lastTime: clock } = makeHistoryRepo(project, 100, { topics: false, env: { ...process.env, HOME: scratch } }));
  git('config', 'user.name', '测试者');
  git('config', 'user.email', 'tester@example.org');
  writeFileSync(join(project, 'keep.vx'), '启动\n第二行\n第三行\n');
  writeFileSync(join(project, 'gone.vx'), 'a\nb\n');
  commit('B', '准备');
  git('tag', '-a', '-m', '注释标签', 'v0.9');
  git('checkout', '-q', '-b', 'f1');
  writeFileSync(join(project, 'feature.vx'), '功能\n');
  commit('F1', '功能一');
  git('checkout', '-q', 'main');
  // Modified (+3 -1), added (+2) and deleted (-2).
  writeFileSync(join(project, 'keep.vx'), '启动\n改过\n第三行\n新行一\n新行二\n');
  writeFileSync(join(project, 'new.vx'), '1\n2\n');
  unlinkSync(join(project, 'gone.vx'));
  commit('C', '三种更改');
  merge('M1', 'f1', '合并功能一');
  git('tag', 'v1.0');
  git('checkout', '-q', '-b', 'f2');
  writeFileSync(join(project, 'feature.vx'), '功能\n功能二\n');
  commit('G1', '功能二');
  git('checkout', '-q', 'main');
  writeFileSync(join(project, 'keep.vx'), '启动\n改过\n第三行\n新行一\n新行二\n末行\n');
  commit('D', '收尾');
  merge('M2', 'f2', '合并功能二');

  server = await startServer();
  browser = await launchBrowser();
  control = await connectRaw(server);
  page = browser.page;
  // A tall bottom panel on the history tab, so several rows show at once.
  await openWithLayout(page, server.url, {
    bottomPanel: { visible: true, width: 0, height: 420, collapsed: false },
    bottomActiveTab: 'gitlog',
  });
  await openProject(page, control, project);
  await history().waitFor();
});

after(async () => {
  control?.close();
  await browser?.close();
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The lanes a row's canvas shows, read from its pixels in the two columns the test log uses (x 7 and 21): a
// straight lane crosses the row above the node's height, a curve leaves the node for the other column, and a
// node is filled in its colour with a dark ring (the list's background, #1e1e1e). Each probe is the device pixel under one point of a shape.
const LANE_COLUMNS = [7, 21];
const CANDIDATES = [
  ...LANE_COLUMNS.map((x) => ({ line: [x, 0, x, 40, false], at: [x, 8] })),
  ...LANE_COLUMNS.map((a) => {
    const b = a === 7 ? 21 : 7;
    // The curve (a,20) (a,30) (b,30) (b,40) at t = 0.6, well apart from the straight lanes and the other curve.
    const t = 0.6;
    const s = 3 * t * t - 2 * t * t * t;
    const y = 20 * (1 - t) ** 3 + 90 * (1 - t) ** 2 * t + 90 * (1 - t) * t * t + 40 * t ** 3;
    return { line: [a, 20, b, 40, true], at: [a + (b - a) * s, y] };
  }),
];

const lanesOf = (rows) =>
  rows.evaluateAll(
    (rows, points) =>
      rows.map((r) => {
        // The list's one lane canvas, over the rows' lane columns; the row's lanes lie at its height.
        const canvas = r.parentElement.querySelector(':scope > canvas[data-testid="git-graph"]');
        const scale = canvas.width / parseFloat(canvas.style.width);
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const [room, over] = [r.querySelector('.vx-commit-graph'), canvas].map((e) => e.getBoundingClientRect());
        const at = ([x, y]) => {
          const i = (Math.floor((y + room.top - over.top) * scale) * canvas.width + Math.floor(x * scale)) * 4;
          return [...pixels.slice(i, i + 4)];
        };
        return { id: r.dataset.id, over: [over.left - room.left, over.width - room.width], probes: points.map(at) };
      }),
    [
      ...CANDIDATES.map((c) => c.at),
      ...LANE_COLUMNS.flatMap((x) => [
        [x, 20],
        [x + 3.5, 20],
      ]),
    ],
  );

// A probe's colour as "#rrggbb", or null where nothing (or only an edge's faint fringe) is drawn; a lane's edge
// pixel is partly covered, and its colour is read back within a few units.
const colourOf = ([r, g, b, a], palette) => {
  if (a < 40) return null;
  const near = palette.find((hex) =>
    [1, 3, 5].every((o, k) => Math.abs(parseInt(hex.slice(o, o + 2), 16) - [r, g, b][k]) <= 12),
  );
  return near ?? `rgba(${r},${g},${b},${a})`;
};

// What the probes say a row draws: its node's column and colour, and its lanes (with their colours) in the
// order of the candidates.
function readLanes({ probes }, palette) {
  const lines = CANDIDATES.flatMap((c, i) => {
    const colour = colourOf(probes[i], palette);
    return colour ? [[...c.line, colour]] : [];
  });
  const nodes = LANE_COLUMNS.flatMap((x, k) => {
    const [fill, ring] = probes.slice(CANDIDATES.length + 2 * k, CANDIDATES.length + 2 * k + 2);
    // The ring's pixel takes a little of the fill's colour at its inner edge; every lane colour is far lighter.
    const ringed = ring[3] > 150 && Math.max(...ring.slice(0, 3)) < 80;
    return ringed ? [[String(x), colourOf(fill, palette)]] : [];
  });
  return { nodes, lines };
}

test('the rows, their labels and the lanes drawn for two merges', async () => {
  await row(ids.M2).waitFor();
  assert.equal(await count(), '50', 'the first page');
  const order = ['M2', 'D', 'G1', 'M1', 'C', 'F1', 'B'];
  const rows = page.getByTestId('git-commit-row');
  const drawn = await rows.evaluateAll((rows) =>
    rows.slice(0, 8).map((r) => {
      const room = r.querySelector('.vx-commit-graph');
      // The text starts 4 px after the graph, and the pieces of its first line stand 4 px apart.
      const edges = [room, ...r.querySelector('.vx-commit-line').children].map((e) => e.getBoundingClientRect());
      return {
        id: r.dataset.id,
        gaps: edges.slice(1).map((b, i) => Math.round(b.left - edges[i].right)),
        width: edges[0].width,
        chips: [...r.querySelectorAll('[data-testid="git-ref-chip"]')].map((c) => c.textContent),
      };
    }),
  );
  assert.deepEqual(
    drawn.map((r) => r.id),
    [...order.map((n) => ids[n]), git('rev-parse', `${ids.B}~1`)],
  );
  assert.deepEqual(
    drawn.map((r) => r.gaps.every((g) => g === 4)),
    drawn.map(() => true),
    'spacing of the first text line',
  );
  assert.ok(
    drawn.every((r) => r.width === 28),
    'two lanes wide, every row',
  );
  const [green, blue, purple] = ['#4ec9b0', '#569cd6', '#c586c0'];
  const down = (x, color) => [x, 0, x, 40, false, color];
  const bend = (a, b, color) => [a, 20, b, 40, true, color];
  const read = (await lanesOf(rows)).slice(0, 8);
  assert.deepEqual(
    read.map((r) => r.over),
    read.map(() => [0, 0]),
    "the lanes are drawn over each row's room for them",
  );
  const lanes = read.map((r) => readLanes(r, [green, blue, purple]));
  // The lanes in any order: the canvas shows where they are, not the order they were drawn in.
  const sorted = (lines) => lines.map((l) => JSON.stringify(l)).sort();
  assert.deepEqual(
    lanes.map((r) => [r.nodes, sorted(r.lines)]),
    [
      [[['7', green]], [down(7, green), bend(7, 21, blue)]],
      [[['7', green]], [down(21, blue), down(7, green)]],
      [[['21', blue]], [down(7, green), bend(21, 7, blue)]],
      [[['7', green]], [down(7, green), bend(7, 21, purple)]],
      [[['7', green]], [down(21, purple), down(7, green)]],
      [[['21', purple]], [down(7, green), bend(21, 7, purple)]],
      [[['7', green]], [down(7, green)]],
      [[['7', green]], [down(7, green)]],
    ].map(([nodes, lines]) => [nodes, sorted(lines)]),
  );
  // Branches and tags by name; the annotated tag labels the commit it was made on.
  assert.deepEqual(
    drawn.map((r) => r.chips),
    [['main'], [], ['f2'], ['v1.0'], [], ['f1'], ['v0.9'], []],
  );
});

test("a commit's files carry the counts of git show --numstat; a file opens into its patch", async () => {
  await row(ids.C).click();
  const detail = page.getByTestId('git-commit-detail');
  await detail.waitFor();
  const files = detail.getByTestId('git-commit-file');
  await files.first().waitFor();
  const shown = await files.evaluateAll((rows) =>
    rows.map((r) => {
      const counts = r.querySelector('[data-testid="git-commit-file-counts"]').textContent;
      const n = (sign) => Number(new RegExp(`\\${sign}(\\d+)`).exec(counts)?.[1] ?? 0);
      return `${n('+')}\t${n('-')}\t${r.dataset.path}`;
    }),
  );
  assert.deepEqual(shown.sort(), git('show', '--numstat', '--format=', ids.C).split('\n').sort());
  assert.equal(await detail.getByTestId('git-commit-stats').textContent(), '3 个文件+5-3');

  await files.filter({ hasText: 'keep.vx' }).click();
  const lines = detail.getByTestId('git-patch-line');
  await lines.first().waitFor();
  const patch = await lines.evaluateAll((rows) =>
    rows
      .filter((r) => r.dataset.origin !== ' ')
      .map((r) => r.dataset.origin + r.querySelector('[data-testid="git-patch-text"]').textContent),
  );
  const expected = git('show', '--format=', ids.C, '--', 'keep.vx')
    .split('\n')
    .filter((l) => /^[+-]/.test(l) && !/^(\+\+\+|---) /.test(l));
  assert.deepEqual(patch, expected);

  await page.getByRole('button', { name: '返回列表' }).click();
  await row(ids.M2).waitFor();
});

test('scrolling to the end pages in the rest of the log, drawn a window at a time', async () => {
  const list = page.getByTestId('git-log-list');
  await list.evaluate((el) => (el.scrollTop = el.scrollHeight));
  await until(async () => (await count()) === '107', 'the second page');
  await list.evaluate((el) => (el.scrollTop = el.scrollHeight));
  const root = git('rev-list', '--max-parents=0', 'HEAD');
  await row(root).waitFor();
  const inDom = await page.getByTestId('git-commit-row').count();
  assert.ok(inDom < 107, `only the rows near the view are drawn (${inDom})`);
  const [rootLanes] = await lanesOf(row(root));
  assert.deepEqual(
    readLanes(rootLanes, ['#4ec9b0']),
    { nodes: [['7', '#4ec9b0']], lines: [] },
    'the root leaves no segment',
  );
  // A commit opened far down the list and closed again finds the list where it was left.
  const left = await list.evaluate((el) => (el.scrollTop = 60 * 40));
  // The row two rows below the list's top edge.
  const id = await list.evaluate((el) => {
    const top = el.getBoundingClientRect().top;
    const rows = [...el.querySelectorAll('[data-testid="git-commit-row"]')];
    return rows.find((r) => Math.round(r.getBoundingClientRect().top - top) === 80).dataset.id;
  });
  // Rows ignore the pointer for a moment after a scroll; a locator's click would meanwhile scroll the row itself.
  await until(() => row(id).evaluate((r) => getComputedStyle(r).pointerEvents === 'auto'), 'the list at rest');
  await row(id).click();
  await page.getByTestId('git-commit-detail').waitFor();
  await page.getByRole('button', { name: '返回列表' }).click();
  await row(id).waitFor();
  assert.equal(await list.evaluate((el) => el.scrollTop), left);
  await list.evaluate((el) => (el.scrollTop = 0));
  await row(ids.M2).waitFor();
});

test('while the list scrolls no row takes the pointer; a click opens its commit, the highlight returns', async () => {
  const list = page.getByTestId('git-log-list');
  await list.evaluate((el) => (el.scrollTop = 0));
  const box = await list.boundingBox();
  // The middle of the list's third row, at every scroll position used here.
  const [x, y] = [box.x + box.width / 2, box.y + 2 * 40 + 20];
  // The row drawn at the pointer's height, and the rows whose background is lit.
  const drawnAt = () =>
    list.evaluate((el, y) => {
      const r = [...el.querySelectorAll('[data-testid="git-commit-row"]')].find((r) => {
        const b = r.getBoundingClientRect();
        return b.top <= y && y < b.bottom;
      });
      return { id: r.dataset.id, message: r.querySelector('.vx-commit-message').textContent };
    }, y);
  const lit = () =>
    list.evaluate((el) =>
      [...el.querySelectorAll('[data-testid="git-commit-row"]')]
        .filter((r) => getComputedStyle(r).backgroundColor !== 'rgba(0, 0, 0, 0)')
        .map((r) => r.dataset.id),
    );
  const litAtPointer = async () => {
    const [ids, at] = [await lit(), await drawnAt()];
    return ids.length === 1 && ids[0] === at.id;
  };
  await page.mouse.move(x, y);
  await until(litAtPointer, 'the highlight of the row under the pointer');

  // A scroll that goes on (a pixel back and forth every 20 ms): no row is lit or under the pointer meanwhile.
  await list.evaluate((el) => {
    el.scrollTop = 200;
    window.jiggle = setInterval(() => (el.scrollTop = el.scrollTop === 200 ? 201 : 200), 20);
  });
  await page.waitForTimeout(200);
  assert.deepEqual(await lit(), [], 'nothing lit while the list moves');
  assert.equal(await page.evaluate(() => document.querySelector('[data-testid="git-commit-row"]:hover')), null);
  const target = await drawnAt();
  await page.mouse.click(x, y);
  await page.evaluate(() => clearInterval(window.jiggle));
  const detail = page.getByTestId('git-commit-detail');
  await detail.waitFor();
  assert.equal(await detail.getByTitle(target.message).count(), 1, 'the clicked commit opened');
  await page.getByRole('button', { name: '返回列表' }).click();
  await row(target.id).waitFor();

  // Once a scroll by the wheel stops, the row now under the pointer at rest is lit.
  await page.mouse.move(x, y);
  await until(litAtPointer, 'the highlight of the row under the pointer again');
  const before = await list.evaluate((el) => el.scrollTop);
  await page.mouse.wheel(0, 120);
  await until(async () => (await list.evaluate((el) => el.scrollTop)) !== before, "the wheel's scroll");
  await until(litAtPointer, 'the highlight back after the scroll');
  assert.notEqual((await drawnAt()).id, target.id, 'another row under the pointer');
  await list.evaluate((el) => (el.scrollTop = 0));
  await row(ids.M2).waitFor();
});

test('a reset through the dialog moves HEAD to the chosen commit', async () => {
  await row(ids.B).scrollIntoViewIfNeeded();
  await row(ids.B).click({ button: 'right' });
  await page.getByRole('menuitem', { name: '重置到此提交 (Mixed)' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByText('确认重置 (mixed)').waitFor();
  await dialog.getByText('Mixed：保留工作区更改，清除暂存区。').waitFor();
  assert.equal(git('rev-parse', 'HEAD'), ids.M2, 'nothing moves before the answer');
  await dialog.getByRole('button', { name: '确认重置' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(git('rev-parse', 'HEAD'), ids.B);
  assert.equal(git('rev-parse', 'main'), ids.B, 'the branch moved with HEAD');
  // The log is read again from the new HEAD; the working tree keeps the later files (a mixed reset).
  await until(
    async () => (await page.getByTestId('git-commit-row').first().getAttribute('data-id')) === ids.B,
    'the new top row',
  );
  assert.match(git('status', '--porcelain'), /keep\.vx/);
});

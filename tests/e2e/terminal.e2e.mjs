// The terminal tab end to end: the real native side in browser mode with a real bash on a pty, the page in
// Chromium and its canvas. One terminal is shared by the tests, in order: the first prompt, colours and CJK
// text, the grid after a panel resize, a 10 KB paste, and the exit line.
//
// The screen is read the way a user copies it: Ctrl+A selects the whole screen and Ctrl+Shift+C copies it.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, startServer } from './harness.mjs';
import { waitForStart } from './lib/browser.mjs';

const CELL_HEIGHT = 19; // 13 px at line height 1.4, the default terminal font

let server;
let browser;
let page;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-terminal-e2e-'));
  server = await startServer({ env: { SHELL: '/bin/bash' } });
  browser = await launchBrowser();
  page = browser.page;
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  await page.goto(server.url);
  await waitForStart(page);
  // The workbench without a project: through the settings page and back.
  await page.getByRole('button', { name: '设置' }).click();
  await page.getByRole('button', { name: '返回' }).click();
  await page.waitForSelector('[data-testid="bottom-panel"]');
});

after(async () => {
  await browser?.close().catch(() => {});
  await server?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const view = () => page.locator('[data-testid="terminal-view"]');

async function until(check, what, timeout = 10000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`timed out waiting for ${what}; last seen: ${JSON.stringify(last)}`);
}

// The rows of the screen as the terminal copies them.
async function screen() {
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+Shift+C');
  return (await page.evaluate(() => navigator.clipboard.readText())).split('\n');
}

const screenWith = (predicate, what) =>
  until(async () => {
    const rows = await screen();
    return predicate(rows) ? rows : false;
  }, what);

async function run(command) {
  await page.keyboard.type(command);
  await page.keyboard.press('Enter');
}

test('a new terminal shows the shell’s first prompt without any typing', async () => {
  await page.getByRole('button', { name: '新建终端' }).click();
  await view().waitFor();
  await view().click();
  const rows = await screenWith((r) => r.some((line) => /[$#]$/.test(line)), 'the first prompt');
  assert.ok(rows.filter((line) => line !== '').length >= 1);
  const tab = page.getByRole('tab', { name: /终端 1/ });
  assert.equal(await tab.getAttribute('aria-selected'), 'true');
});

test('coloured output paints red cells, and CJK text is drawn and copied as printed', async () => {
  // 岚枢 as octal UTF-8 bytes, so the keyboard types only ASCII.
  await run(`printf '\\033[31mred\\033[0m \\345\\262\\232\\346\\236\\242\\n'`);
  const rows = await screenWith((r) => r.includes('red 岚枢'), 'the printed line');
  const row = rows.indexOf('red 岚枢');
  const probe = await page.evaluate(
    ({ row, cellHeight }) => {
      const container = document.querySelector('[data-testid="terminal-view"]');
      const canvas = container.querySelector('canvas');
      const ratio = canvas.width / parseFloat(canvas.style.width);
      const cell = parseFloat(canvas.style.width) / Number(container.dataset.cols);
      const ctx = canvas.getContext('2d');
      // Counts pixels of cells [from, to) on `row` that pass `test`.
      const count = (r, from, to, test) => {
        const data = ctx.getImageData(
          Math.round(from * cell * ratio),
          Math.round(r * cellHeight * ratio),
          Math.round((to - from) * cell * ratio),
          Math.round(cellHeight * ratio),
        ).data;
        let n = 0;
        for (let i = 0; i < data.length; i += 4) if (test(data[i], data[i + 1], data[i + 2])) n++;
        return n;
      };
      const red = (r, g, b) => r > 150 && g < 90 && b < 90;
      const ink = (r, g, b) => Math.max(r, g, b) > 110;
      return {
        red: count(row, 0, 3, red),
        cjk: count(row, 4, 8, ink),
        cjkRed: count(row, 4, 8, red),
        blankRow: count(Number(container.dataset.rows) - 1, 0, 8, ink),
      };
    },
    { row, cellHeight: CELL_HEIGHT },
  );
  assert.ok(probe.red > 20, `red pixels in "red": ${JSON.stringify(probe)}`);
  assert.ok(probe.cjk > 40, `glyph pixels of 岚枢: ${JSON.stringify(probe)}`);
  assert.equal(probe.cjkRed, 0, 'the colour was reset before 岚枢');
  assert.equal(probe.blankRow, 0, 'the last row is empty');
});

test('after the panel is resized, stty size answers the grid the view shows', async () => {
  const before = await view().evaluate((el) => [Number(el.dataset.rows), Number(el.dataset.cols)]);
  const handle = page.getByRole('separator', { name: '调整面板高度' });
  const box = await handle.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, box.y - 150, { steps: 5 });
  await page.mouse.up();
  const grid = await until(async () => {
    const g = await view().evaluate((el) => [Number(el.dataset.rows), Number(el.dataset.cols)]);
    return g[0] > before[0] ? g : false;
  }, 'a taller grid');
  // The grid fills the view's inner height (4 px padding each side) with whole rows.
  const height = (await view().boundingBox()).height;
  assert.equal(grid[0], Math.floor((height - 8) / CELL_HEIGHT));
  await view().click();
  await run('stty size');
  await screenWith((r) => r.includes(`${grid[0]} ${grid[1]}`), `stty size to answer ${grid.join(' ')}`);
});

test('a pasted 10 KB text reaches the shell whole', async () => {
  const target = join(scratch, 'pasted.txt');
  const text = Array.from({ length: 160 }, (_, i) => `${String(i).padStart(3, '0')} ${'x'.repeat(59)}\n`).join('');
  assert.equal(text.length, 10240);
  await run(`cat > '${target}'`);
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press('Control+v');
  await until(() => {
    try {
      return statSync(target).size === text.length;
    } catch {
      return false;
    }
  }, 'the pasted bytes in the file');
  await page.keyboard.press('Control+d');
  assert.equal(readFileSync(target, 'utf8'), text);
});

test('exit ends the shell: the grey exit line is shown and the tab is dimmed', async () => {
  await run('exit');
  await screenWith((r) => r.includes('[进程已退出]'), 'the exit line');
  const title = page.locator('[data-testid="terminal-tab-title"]');
  await until(async () => (await title.evaluate((el) => getComputedStyle(el).opacity)) === '0.5', 'a dimmed tab');
});

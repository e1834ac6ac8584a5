// The workbench in Chromium: window buttons, panel sizes, notifications and the context menu.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { waitForStart } from './lib/browser.mjs';
import { openWorkbench } from './lib/workbench.mjs';

const box = (page, sel) => page.locator(sel).boundingBox();

// Calls travel over the socket after the click returns: wait until the recorded list satisfies the check.
async function eventually(check, what) {
  for (let i = 0; i < 100; i++) {
    if (check()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`never happened: ${what}`);
}

test('window buttons send their host calls and the maximise label follows the resize event', async () => {
  const w = await openWorkbench();
  try {
    const { page, host } = w;
    const bar = page.locator('[data-testid="title-bar"]');
    await bar.getByRole('button', { name: '最小化' }).click();
    await bar.getByRole('button', { name: '最大化' }).click();
    await bar.getByRole('button', { name: '关闭' }).click();
    const windowCalls = () => host.calls.map((c) => c.cmd).filter((c) => /\|(minimize|toggle_maximize|close)$/.test(c));
    await eventually(() => windowCalls().length === 3, 'three window calls');
    assert.deepEqual(windowCalls(), ['plugin:window|minimize', 'plugin:window|toggle_maximize', 'plugin:window|close']);
    host.handlers['plugin:window|is_maximized'] = () => true;
    host.emit('window-resized', { width: 1280, height: 800 });
    await bar.getByRole('button', { name: '还原' }).waitFor();
    host.handlers['plugin:window|is_maximized'] = () => false;
    host.emit('window-resized', { width: 1000, height: 700 });
    await bar.getByRole('button', { name: '最大化' }).waitFor();

    // Only the strip itself drags the window; its buttons keep their clicks. A double click toggles maximised.
    const count = (cmd) => host.calls.filter((c) => c.cmd === cmd).length;
    const strip = await page.locator('[data-testid="drag-strip"]').boundingBox();
    await page.mouse.click(strip.x + 20, strip.y + strip.height / 2);
    await eventually(() => count('plugin:window|start_dragging') === 1, 'a drag from the strip');
    await bar.getByRole('button', { name: '保存' }).click();
    await page.mouse.dblclick(strip.x + 20, strip.y + strip.height / 2);
    await eventually(() => count('plugin:window|toggle_maximize') === 2, 'a double click maximising');
    // The save button's press started no drag: the only other one is the double click's first press.
    assert.equal(count('plugin:window|start_dragging'), 2);
  } finally {
    await w.close();
  }
});

test('side and bottom panels resize by drag and keys within their limits, and keep their size', async () => {
  const w = await openWorkbench({ project: false });
  try {
    const { page } = w;
    const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('vexorin-layout')).state);
    const drag = async (handle, dx, dy) => {
      const h = await handle.boundingBox();
      const x = h.x + h.width / 2;
      const y = h.y + h.height / 2;
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + dx / 2, y + dy / 2, { steps: 4 });
      // Released over another part of the page: the drag still ends.
      await page.mouse.move(x + dx, y + dy, { steps: 4 });
      await page.mouse.up();
    };
    const handles = page.getByRole('separator');
    const left = handles.filter({ has: page.locator('xpath=self::*[@aria-label="调整面板宽度"]') });
    await drag(left.first(), 400, 0);
    assert.equal((await box(page, '[data-testid="left-panel"]')).width, 500);
    assert.equal((await stored()).leftSidebar.width, 500);

    await drag(left.nth(1), 100, 0);
    assert.equal((await box(page, '[data-testid="right-panel"]')).width, 150);
    assert.equal((await stored()).rightSidebar.width, 150);

    await drag(page.getByRole('separator', { name: '调整面板高度' }), 0, -400);
    assert.equal((await box(page, '[data-testid="bottom-panel"]')).height, 500);
    assert.equal((await stored()).bottomPanel.height, 500);

    await left.first().focus();
    for (const expected of [496, 492, 488]) {
      await page.keyboard.press('ArrowLeft');
      assert.equal((await stored()).leftSidebar.width, expected);
    }
    await page.reload();
    await waitForStart(page);
    await w.enter();
    assert.equal((await box(page, '[data-testid="left-panel"]')).width, 488);
    assert.equal((await box(page, '[data-testid="right-panel"]')).width, 150);
    assert.equal((await box(page, '[data-testid="bottom-panel"]')).height, 500);

    // Hidden panels give their room back; the strip entry shows the panel again.
    await page.getByRole('button', { name: '项目', exact: true }).click();
    assert.equal(await page.locator('[data-testid="left-panel"]').count(), 0);
    await page.getByRole('button', { name: '折叠面板' }).click();
    await page.locator('[data-testid="bottom-bar"]').getByRole('button', { name: '输出' }).click();
    await page.locator('[data-testid="output-view"]').waitFor();
  } finally {
    await w.close();
  }
});

test('a toast appears in each chosen corner and lands in the history', async () => {
  const w = await openWorkbench({ viewport: { width: 1280, height: 800 }, project: false });
  try {
    const { page } = w;
    const positions = [
      ['右上角', (b) => Math.abs(1280 - (b.x + b.width) - 16) <= 1 && Math.abs(b.y - 16) <= 1],
      ['左上角', (b) => Math.abs(b.x - 16) <= 1 && Math.abs(b.y - 16) <= 1],
      ['顶部居中', (b) => Math.abs(b.x + b.width / 2 - 640) <= 1 && Math.abs(b.y - 16) <= 1],
      ['右下角', (b) => Math.abs(1280 - (b.x + b.width) - 16) <= 1 && Math.abs(800 - (b.y + b.height) - 16) <= 1],
      ['左下角', (b) => Math.abs(b.x - 16) <= 1 && Math.abs(800 - (b.y + b.height) - 16) <= 1],
      ['底部居中', (b) => Math.abs(b.x + b.width / 2 - 640) <= 1 && Math.abs(800 - (b.y + b.height) - 16) <= 1],
    ];
    await page.locator('[data-testid="title-bar"]').getByRole('button', { name: '设置' }).click();
    for (const [label, inPlace] of positions) {
      await page.locator('[data-testid="notification-position"]').click();
      await page.getByRole('option', { name: label }).click();
      await page.getByRole('button', { name: '发送测试通知' }).click();
      const toast = page.getByRole('alert').last();
      await toast.waitFor();
      await page.waitForTimeout(300);
      const stack = await box(page, '[data-testid="notification-stack"]');
      assert.ok(inPlace(stack), `${label}: ${JSON.stringify(stack)}`);
      await page.getByRole('button', { name: '关闭通知' }).last().click();
      await page.waitForTimeout(250);
    }
    await page.getByRole('button', { name: '返回' }).click();
    await page
      .locator('[data-testid="right-activity-strip"]')
      .getByRole('button', { name: '通知', exact: true })
      .click();
    const entries = page.locator('[data-testid="history-entry"]');
    // The panel draws its entries after the click; wait for the last before counting.
    await entries.nth(5).waitFor();
    assert.equal(await entries.count(), 6);
    assert.match(await entries.first().innerText(), /测试通知[\s\S]*\d\d:\d\d:\d\d/);
  } finally {
    await w.close();
  }
});

test('the context menu stays inside the window near its edges', async () => {
  const viewport = { width: 700, height: 500 };
  const w = await openWorkbench({
    viewport,
    layout: { leftSidebar: { visible: true, width: 500, collapsed: false } },
  });
  try {
    const { page } = w;
    const tree = await box(page, '[data-testid="project-panel"]');
    await page.mouse.click(tree.x + tree.width - 4, viewport.height - 40, { button: 'right' });
    const menu = page.locator('[data-testid="context-menu"]');
    await menu.waitFor();
    await page.waitForTimeout(300);
    const m = await menu.boundingBox();
    assert.ok(
      m.x >= 0 && m.y >= 0 && m.x + m.width <= viewport.width && m.y + m.height <= viewport.height,
      JSON.stringify(m),
    );
    // The empty area's menu: nothing on the tree's clipboard, so nothing to paste.
    assert.equal(await menu.getByRole('menuitem', { name: /粘贴/ }).getAttribute('aria-disabled'), 'true');
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
  } finally {
    await w.close();
  }
});

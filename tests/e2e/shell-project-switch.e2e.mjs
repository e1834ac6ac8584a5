// The project-open watcher through the page bridge: a project opened while another project's state is loaded is
// reset and compiled; reopening the project whose state is loaded does neither.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DIST, launchBrowser, waitForStart } from './lib/browser.mjs';
import { startFakeHost } from './lib/fakeHost.mjs';

const A = '/home/u/projA';
const B = '/home/u/projB';
const recent = [
  { name: 'projA', path: A, opened_at: '2026-01-01T10:00:00+08:00' },
  { name: 'projB', path: B, opened_at: '2026-01-01T09:00:00+08:00' },
];

test('A→B, A→welcome→B and A→welcome→A', async () => {
  const host = await startFakeHost({
    dist: DIST,
    handlers: {
      get_recent_projects: () => recent,
      add_recent_project: () => recent,
      read_directory: () => [],
      scan_vexorin_sources: () => [],
      scan_stdlib_sources: () => [],
      'plugin:window|is_maximized': () => false,
    },
  });
  const b = await launchBrowser();
  try {
    await b.page.goto(host.url);
    await waitForStart(b.page);
    assert.ok(host.connected(), 'the page bridge connects to the host');
    const page = b.page;
    const compiles = () => host.calls.filter((c) => c.cmd === 'scan_vexorin_sources').map((c) => c.args.path);
    const resets = () => b.logs.filter((l) => l.startsWith('[resetProjectState] 项目状态清理完成')).length;
    const openFromWelcome = async (name) => {
      await page
        .getByRole('button', { name: new RegExp(name) })
        .first()
        .click();
      await page.waitForSelector('[data-testid="title-bar"]');
    };
    const openFromMenu = async (name) => {
      await page.click('[data-testid="project-button"]');
      await page.getByRole('menuitem', { name: new RegExp(name) }).click();
    };
    const backToWelcome = async () => {
      await page.click('[data-testid="project-button"]');
      await page.getByRole('menuitem', { name: '返回欢迎页' }).click();
      await page.waitForSelector('[data-testid="welcome-page"]');
    };
    const settle = () => page.waitForTimeout(300);

    await openFromWelcome('projA');
    await settle();
    assert.deepEqual(compiles(), [A]);
    assert.equal(resets(), 0);

    // A → B from the title bar's recent list.
    await openFromMenu('projB');
    await settle();
    assert.ok(b.logs.includes(`[App] 项目切换: ${A} → ${B}`), b.logs.join('\n'));
    assert.equal(resets(), 1);
    assert.deepEqual(compiles(), [A, B]);

    // B → welcome → B: its state is still loaded.
    await backToWelcome();
    await openFromWelcome('projB');
    await settle();
    assert.equal(resets(), 1);
    assert.deepEqual(compiles(), [A, B]);

    // B → welcome → A: reset and compiled.
    await backToWelcome();
    await openFromWelcome('projA');
    await settle();
    assert.equal(resets(), 2);
    assert.deepEqual(compiles(), [A, B, A]);
  } finally {
    await b.close();
    await host.close();
  }
});

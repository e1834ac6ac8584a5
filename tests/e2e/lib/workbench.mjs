// Opens a recorded fake project in the workbench through the welcome page.
import assert from 'node:assert/strict';
import { DIST, launchBrowser, waitForStart } from './browser.mjs';
import { startFakeHost } from './fakeHost.mjs';

export const PROJECT = '/home/u/demo';
const recent = [{ name: 'demo', path: PROJECT, opened_at: '2026-01-01T10:00:00+08:00' }];
const tree = [
  { id: 'src', label: 'src', children: [{ id: 'src/main.vx', label: 'main.vx' }] },
  { id: 'README.md', label: 'README.md' },
];

// With `project: false` the workbench is reached without any host, through the settings page's back button.
export async function openWorkbench({ viewport, layout, handlers = {}, project = true } = {}) {
  const host = await startFakeHost({
    dist: DIST,
    handlers: {
      get_recent_projects: () => recent,
      add_recent_project: () => recent,
      read_directory: () => tree,
      scan_vexorin_sources: () => [],
      scan_stdlib_sources: () => [],
      read_file_content: () => '启动\n',
      'plugin:window|is_maximized': () => false,
      'plugin:window|minimize': () => null,
      'plugin:window|toggle_maximize': () => null,
      'plugin:window|close': () => null,
      'plugin:window|start_dragging': () => null,
      ...handlers,
    },
  });
  const b = await launchBrowser(viewport);
  const close = async () => {
    await b.close();
    await host.close();
  };
  await b.page.goto(host.url);
  if (layout) {
    await b.page.evaluate(
      (v) => localStorage.setItem('vexorin-layout', JSON.stringify({ state: v, version: 0 })),
      layout,
    );
    await b.page.reload();
  }
  await waitForStart(b.page);
  if (!project) {
    const enter = async () => {
      await b.page.getByRole('button', { name: '设置' }).click();
      await b.page.getByRole('button', { name: '返回' }).click();
      await b.page.waitForSelector('[data-testid="title-bar"]');
      await b.page.waitForTimeout(450);
    };
    await enter();
    return { ...b, host, close, enter };
  }
  if (!host.connected()) {
    await close();
    assert.fail('the page bridge never connected to the host');
  }
  const enter = async () => {
    await b.page.getByRole('button', { name: /demo/ }).first().click();
    await b.page.waitForSelector('[data-testid="title-bar"]');
    await b.page.waitForTimeout(450);
  };
  await enter();
  return { ...b, host, close, enter };
}

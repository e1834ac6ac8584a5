// Takes the screenshots in this folder from the built page (build/dist): the welcome page, the empty workbench
// and the Git panel with changes, in the dark and the light theme, and the settings page's appearance section
// and theme editor. Run: node tests/screens/take.mjs
import { join } from 'node:path';
import { DIST, launchBrowser, waitForStart } from '../e2e/lib/browser.mjs';
import { startFakeHost } from '../e2e/lib/fakeHost.mjs';
import { openWorkbench } from '../e2e/lib/workbench.mjs';

const here = import.meta.dirname;

async function settingsScreens(page) {
  await page.getByTestId('title-bar').getByRole('button', { name: '设置' }).click();
  await page.getByTestId('settings-page').waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: join(here, 'settings-appearance.png') });
  await page.getByTestId('settings-nav-themeEditor').click();
  await page.getByRole('button', { name: '基于浅色创建' }).click();
  await page.getByLabel('主题名称').fill('晨光');
  await page.getByLabel('主色调文本').fill('#e65100');
  await page.mouse.move(0, 0);
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(here, 'settings-theme-editor.png') });
  await page.getByRole('button', { name: '返回' }).click();
}

const host = await startFakeHost({ dist: DIST });
try {
  for (const theme of ['dark', 'light']) {
    const b = await launchBrowser({ width: 1280, height: 800 });
    try {
      const { page } = b;
      await page.goto(host.origin + '/');
      await page.evaluate(
        (t) => localStorage.setItem('vexorin-layout', JSON.stringify({ state: { themeMode: t }, version: 0 })),
        theme,
      );
      await page.reload();
      await waitForStart(page);
      await page.screenshot({ path: join(here, `welcome-${theme}.png`) });
      // Settings' back button leads to the workbench, here with no project open.
      await page.getByRole('button', { name: '设置' }).click();
      await page.getByRole('button', { name: '返回' }).click();
      await page.waitForSelector('[data-testid="title-bar"]');
      await page.waitForTimeout(600);
      await page.screenshot({ path: join(here, `workbench-${theme}.png`) });
      if (theme === 'dark') await settingsScreens(page);
    } finally {
      await b.close();
    }
  }
} finally {
  await host.close();
}

// A repository with staged and unstaged changes, two branches, a remote and a short log.
const change = (path, status, staged, additions, deletions) => ({
  path,
  status,
  staged,
  old_path: null,
  additions,
  deletions,
});
const commit = (n, message) => ({ id: String(n).repeat(40), short_id: String(n).repeat(7), message, refs: [] });
const gitHandlers = {
  git_repo_info: () => ({ is_repo: true, branch: 'main', ahead: 2, behind: 0 }),
  git_status: () => [
    change('src/界面/主页.vx', 'modified', true, 12, 3),
    change('src/工具.vx', 'added', true, 40, 0),
    change('src/main.vx', 'modified', false, 3, 1),
    change('docs/旧说明.md', 'deleted', false, 0, 18),
    change('README.md', 'modified', false, 1, 1),
    change('notes.txt', 'untracked', false, 0, 0),
  ],
  git_branches: () => [
    { name: 'main', is_current: true, is_remote: false, upstream: 'origin/main' },
    { name: '功能/登录', is_current: false, is_remote: false, upstream: null },
    { name: 'origin/main', is_current: false, is_remote: true, upstream: null },
  ],
  git_list_remotes: () => [{ name: 'origin', url: 'https://example.org/demo.git' }],
  git_log: () => [commit(1, '登录页'), commit(2, '工具函数'), commit(3, '开始')],
};
for (const theme of ['dark', 'light']) {
  const w = await openWorkbench(
    { skip: (why) => console.error(why) },
    { layout: { themeMode: theme, leftActivePanel: 'git' }, handlers: gitHandlers },
  );
  if (!w) break;
  try {
    await w.page.getByTestId('git-file-row').first().waitFor();
    await w.page.getByRole('textbox', { name: '提交信息' }).fill('登录页与工具函数');
    // The commit button fades into its enabled colours.
    await w.page.waitForTimeout(500);
    await w.page.screenshot({ path: join(here, `git-panel-${theme}.png`) });
  } finally {
    await w.close();
  }
}

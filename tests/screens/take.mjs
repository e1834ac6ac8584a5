// Takes the screenshots in this folder from the built page (build/dist): the welcome page and the empty
// workbench, in the dark and the light theme. Run: node tests/screens/take.mjs
import { join } from 'node:path';
import { DIST, launchBrowser, waitForStart } from '../e2e/lib/browser.mjs';
import { startFakeHost } from '../e2e/lib/fakeHost.mjs';

const here = import.meta.dirname;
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
    } finally {
      await b.close();
    }
  }
} finally {
  await host.close();
}

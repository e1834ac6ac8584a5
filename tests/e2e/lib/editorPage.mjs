// Ways around the editor page for browser tests and benchmarks that hold a playwright-core page: opening a
// project, and a file opened from the tree (lib/editorSteps.mjs on that page).
import { chromiumDriver } from './chromiumDriver.mjs';
import { openFromTree as openWith } from './editorSteps.mjs';
import { answerPicker, until } from './wait.mjs';

const on = (page) => chromiumDriver({ page, logs: [] });
export const openFromTree = (page, rel) => openWith(on(page), rel);

// Opens `project` through the welcome page's button and the folder picker, and waits for the title bar.
export async function openProject(page, control, project) {
  await page.getByRole('button', { name: '打开项目' }).click();
  await answerPicker(control, project);
  await page.getByTestId('title-bar').waitFor();
}

// Opens `project` as `openProject` does, and waits until both compiler copies have compiled it.
export async function openCompiledProject(browser, control, project) {
  await openProject(browser.page, control, project);
  await until(() => browser.logs.includes('[VexorinStore] 主线程编译器初始化完成'), 'the compiled project', 60000);
}

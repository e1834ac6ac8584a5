// Ways around the editor page for browser tests: opening a project, the project panel, opening a file from the
// tree, and what the code editor shows.
import { answerPicker, until } from './wait.mjs';

// Shows the project panel, unless it is shown (its button toggles it).
export async function showProjectPanel(page) {
  if ((await page.getByTestId('project-panel').count()) === 0)
    await page.getByRole('button', { name: '项目', exact: true }).click();
  await page.getByTestId('project-panel').waitFor();
}

// Waits until the code editor shows `rel`.
export const shownFile = (page, rel) =>
  page.locator(`[data-testid="code-editor"][data-file="${rel}"] .view-lines`).waitFor();

// The file tree's entry of a path, its folders opened first.
export async function openFromTree(page, rel) {
  await showProjectPanel(page);
  const parts = rel.split('/');
  for (let i = 1; i < parts.length; i++) {
    const folder = page.locator(`[role="treeitem"][data-id="${parts.slice(0, i).join('/')}"]`);
    if ((await folder.getAttribute('aria-expanded')) !== 'true') await folder.locator('> *').first().click();
  }
  await page.locator(`[role="treeitem"][data-id="${rel}"] > *`).first().click();
  await shownFile(page, rel);
}

// What the editor draws, line by line (the editor draws blanks as no-break spaces).
export const shownText = (page) =>
  page.locator('[data-testid="code-editor"] .view-line').evaluateAll((lines) =>
    lines
      .map((l) => ({ top: parseFloat(l.style.top), text: l.textContent.replace(/\u00a0/g, ' ') }))
      .sort((a, b) => a.top - b.top)
      .map((l) => l.text)
      .join('\n'),
  );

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

// Ways around the settings page for browser tests.

// The persisted layout-and-settings state as the page last wrote it.
export const storedLayout = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('vexorin-layout') ?? '{"state":{}}').state);

// From the workbench through the title bar, from the welcome page through its own button. The workbench's
// code arrives in a chunk of its own, so the page may still be on its way: wait until one of the two is drawn.
export async function openSettings(page) {
  const from = page.locator('[data-testid="title-bar"], [data-testid="welcome-page"]').first();
  await from.waitFor();
  await from.getByRole('button', { name: '设置', exact: true }).click();
  await page.getByTestId('settings-page').waitFor();
}

export async function leaveSettings(page) {
  await page.getByRole('button', { name: '返回' }).click();
  await page.getByTestId('settings-page').waitFor({ state: 'detached' });
  // "返回" leads to the workbench, whose chunk may still be loading.
  await page.getByTestId('title-bar').waitFor();
}

export async function showSection(page, id) {
  await page.getByTestId(`settings-nav-${id}`).click();
  await page.getByTestId(`settings-section-${id}`).waitFor();
}

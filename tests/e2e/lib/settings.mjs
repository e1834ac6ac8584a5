// Ways around the settings page for browser tests.

// The persisted layout-and-settings state as the page last wrote it.
export const storedLayout = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('vexorin-layout') ?? '{"state":{}}').state);

// From the workbench through the title bar, from the welcome page through its own button.
export async function openSettings(page) {
  const titleBar = page.getByTestId('title-bar');
  const from = (await titleBar.count()) > 0 ? titleBar : page.getByTestId('welcome-page');
  await from.getByRole('button', { name: '设置', exact: true }).click();
  await page.getByTestId('settings-page').waitFor();
}

export async function leaveSettings(page) {
  await page.getByRole('button', { name: '返回' }).click();
  await page.getByTestId('settings-page').waitFor({ state: 'detached' });
}

export async function showSection(page, id) {
  await page.getByTestId(`settings-nav-${id}`).click();
  await page.getByTestId(`settings-section-${id}`).waitFor();
}

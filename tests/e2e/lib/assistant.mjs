// Steps of the assistant's end-to-end tests: the native side in browser mode with a keyring of its own, the
// loopback chat service and Chromium on the page, started and stopped together; a preset of that service chosen
// in the settings; a question sent from the chat panel.
import { startChatService } from '../../lib/chatService.mjs';
import { connectRaw, launchBrowser, startServer } from '../harness.mjs';
import { waitForStart } from './browser.mjs';
import { startKeyring } from './keyring.mjs';
import { openSettings, showSection } from './settings.mjs';

// Everything runs once the page has started; `stop()` ends it all, also after a failed start.
export async function startAssistantRig({ env = {}, chatOptions = {} } = {}) {
  const rig = { keyring: null, server: null, service: null, control: null, browser: null, page: null };
  rig.stop = async () => {
    rig.control?.close();
    await rig.browser?.close();
    await rig.server?.stop();
    await rig.service?.close();
    await rig.keyring?.stop();
  };
  try {
    rig.keyring = await startKeyring();
    [rig.server, rig.service] = await Promise.all([
      startServer({ env: { DBUS_SESSION_BUS_ADDRESS: rig.keyring.address, ...env } }),
      startChatService({ lifetimeMs: 600_000, ...chatOptions }),
    ]);
    rig.control = await connectRaw(rig.server);
    rig.browser = await launchBrowser();
    rig.page = rig.browser.page;
    await rig.page.goto(rig.server.url);
    await waitForStart(rig.page);
  } catch (e) {
    await rig.stop();
    throw e;
  }
  return rig;
}

// Opens the settings on the "AI 助手" section and makes the "自定义" preset point at `url`; answers the section.
export async function useCustomPreset(page, { url, key, model }) {
  await openSettings(page);
  await showSection(page, 'ai');
  const section = page.getByTestId('settings-section-ai');
  await section.getByTestId('ai-preset').click();
  await page.getByRole('option', { name: '自定义', exact: true }).click();
  await section.getByLabel('API 地址').fill(url);
  await section.getByLabel('API Key').fill(key);
  await section.getByLabel('模型名称').fill(model);
  return section;
}

export const chatPanel = (page) => page.getByTestId('ai-chat-panel');

// Sends `text` once the previous turn has ended (a busy panel sends nothing).
export async function askAssistant(page, text) {
  const panel = chatPanel(page);
  await panel.getByRole('button', { name: '停止' }).waitFor({ state: 'detached' });
  const field = panel.getByRole('textbox', { name: '消息' });
  await field.fill(text);
  await field.press('Enter');
}

// The IDE with a project open and compiled, behind a flow driver (lib/driver.mjs): `chromiumIde` in browser mode
// with Debian's Chromium, `windowIde` as the product window under a private Xvfb and openbox. Both take the same
// options and answer {d, stop()}; everything they start is stopped by `stop`, also after a failed start.
import { appendFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { connectRaw, launchBrowser, startServer } from '../harness.mjs';
import { buildDir, cleanup, makeHome, productBinary, productWindows, startDisplay } from '../window-lib.mjs';
import { openWithLayout } from './browser.mjs';
import { chromiumDriver } from './chromiumDriver.mjs';
import { openCompiledProject } from './editorPage.mjs';
import { newSession, startDriver } from './webdriver.mjs';
import { recordConsole, windowDriver } from './windowDriver.mjs';

export const COMPILED = '[VexorinStore] 主线程编译器初始化完成';

// `layout`: the stored layout and settings the page starts with; `storage`: further local-storage records.
export async function chromiumIde({ project, layout, storage = {} }) {
  const stops = [];
  const stop = async () => {
    for (const s of stops.reverse()) await s();
  };
  try {
    const server = await startServer();
    stops.push(() => server.stop());
    const browser = await launchBrowser();
    stops.push(() => browser.close());
    const control = await connectRaw(server);
    stops.push(() => control.close());
    await openWithLayout(browser.page, server.url, layout, storage);
    await openCompiledProject(browser, control, project);
    // `control`: a connection of its own to the native side, for the stand-ins of what only the window has.
    return { d: chromiumDriver(browser), control, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}

const welcome = () =>
  !document.querySelector('[data-testid="splash"]') && !!document.querySelector('[data-testid="welcome-page"]');

// What the driver and the window (and its web process) print goes to a file of the launch's own; when the
// window is gone before the end (its session no longer answers) the file's name and its last lines are printed.
function outputLog() {
  const dir = path.join(buildDir, 'test-logs', 'window-output');
  mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${new Date().toISOString().replace(/[:.]/g, '-')}-${process.pid}.log`);
  writeFileSync(file, '');
  return file;
}

function reportGoneWindow(log, why) {
  const tail = readFileSync(log, 'utf8').split('\n').slice(-40).join('\n');
  console.log(`the window was gone (${why}); its output is in ${log}, ending:\n${tail}`);
}

// The window opens the project as a person does who opened it before: from the welcome page's recent list.
export async function windowIde({ project, layout, storage = {} }) {
  let driver, session, home;
  const log = outputLog();
  const stop = async () => {
    // A window that died before the end no longer answers its session.
    await session?.run(() => true).catch((e) => reportGoneWindow(log, e.message));
    await session?.end().catch(() => {});
    driver?.stop();
    await cleanup();
    if (process.env.VX_KEEP_HOME) console.log('kept', home?.root);
    else home?.remove();
  };
  try {
    const display = await startDisplay({ wm: true });
    home = makeHome(display);
    const data = path.join(home.env.XDG_DATA_HOME, 'VexOrinIDE');
    mkdirSync(data, { recursive: true });
    const recent = { name: path.basename(project), path: project, opened_at: new Date().toISOString() };
    writeFileSync(path.join(data, 'recent_projects.json'), JSON.stringify({ projects: [recent] }));
    driver = await startDriver(home.env, { onOutput: (text) => appendFileSync(log, text) });
    session = await newSession(driver, productBinary, ['--automation']);
    await session.until(welcome, 'the welcome page', 120000);
    // The old page marks itself, so the wait below sees only the reloaded one.
    await session.run(
      (state, storage) => {
        localStorage.setItem('vexorin-layout', JSON.stringify({ state, version: 0 }));
        for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
        window.__vxOldPage = true;
        location.reload();
      },
      layout,
      storage,
    );
    await session.until(`() => !window.__vxOldPage && (${welcome})()`, 'the welcome page after the reload', 120000);
    await recordConsole(session);
    const [win] = productWindows(display);
    const d = await windowDriver({ session, display, win });
    await d.click({ css: '[data-testid="recent-project"]', text: recent.name });
    await d.waitFor('[data-testid="title-bar"]', 'the editor page', { timeout: 30000 });
    await d.check(async () => (await d.logs()).includes(COMPILED), 'the compiled project', { timeout: 90000 });
    return { d, home, display, log, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}

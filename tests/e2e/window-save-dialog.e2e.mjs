// Downloads in the real window go through the save dialog: the theme editor's export writes its file exactly
// where the dialog was answered; a suggested name that reads like a path is offered as one plain name in the
// download folder; and closing the window while a save dialog is open exits 0 and writes nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  startDisplay,
  makeHome,
  makeDist,
  launchHarness,
  cleanup,
  waitFor,
  x,
  buildDir,
  sleep,
} from './window-lib.mjs';

const dist = path.join(buildDir, 'dist');
let display, home, downloads;

before(async () => {
  display = await startDisplay({ wm: true });
  home = makeHome(display);
  downloads = path.join(home.env.HOME, 'Downloads');
  mkdirSync(downloads);
  writeFileSync(path.join(home.env.XDG_CONFIG_HOME, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
});

after(async () => {
  await cleanup();
  home?.remove();
});

// The built page with one script of the test's own beside it, which drives the page through its DOM.
function pageWithScript(script) {
  const dir = mkdtempSync(path.join(home.root, 'page-'));
  for (const entry of readdirSync(dist)) {
    if (entry !== 'index.html') symlinkSync(path.join(dist, entry), path.join(dir, entry));
  }
  const index = readFileSync(path.join(dist, 'index.html'), 'utf8');
  writeFileSync(
    path.join(dir, 'index.html'),
    index.replace('</body>', '<script type="module" src="/window-test.js"></script></body>'),
  );
  writeFileSync(
    path.join(dir, 'window-test.js'),
    `
const bridge = window.__VEXORIN_BRIDGE__;
const r = (value) => bridge.invoke('vexorin-test:report', { line: JSON.stringify(value) });
const wait = (ms) => new Promise((res) => setTimeout(res, ms));
const until = async (find, what) => {
  for (let i = 0; i < 900; i++) {
    const found = find();
    if (found) return found;
    await wait(100);
  }
  throw new Error('never found ' + what);
};
const button = (name) =>
  [...document.querySelectorAll('button, [role="button"]')].find(
    (b) => b.getAttribute('aria-label') === name || b.textContent.trim() === name,
  );
try {
${script}
} catch (e) {
  await r({ error: String((e && e.stack) || e) });
}
`,
  );
  return dir;
}

const saveDialogs = () => {
  try {
    return x(display, 'xdotool', ['search', '--onlyvisible', '--name', '^保存文件$']).split('\n').filter(Boolean);
  } catch {
    return [];
  }
};

// Types into the dialog's name field, which takes a whole path too, and confirms.
async function answerDialog(win, keys) {
  x(display, 'xdotool', ['windowactivate', '--sync', win]);
  // The name field takes the focus once the dialog has drawn its folder.
  await sleep(500);
  for (const k of keys) {
    if (k.type) x(display, 'xdotool', ['type', '--delay', '15', k.type]);
    else x(display, 'xdotool', ['key', '--delay', '50', k.key]);
  }
}

test('a theme exported in the window is written where the save dialog was answered', async () => {
  const run = launchHarness(
    home,
    pageWithScript(String.raw`
  await until(() => !document.querySelector('[data-testid="splash"]') && document.querySelector('[data-testid="welcome-page"]'), 'the welcome page');
  (await until(() => button('设置'), 'the settings button')).click();
  (await until(() => document.querySelector('[data-testid="settings-nav-themeEditor"]'), 'the theme editor entry')).click();
  (await until(() => button('基于深色创建'), 'the create card')).click();
  (await until(() => button('导出'), 'the export button')).click();
  // The Chinese text on screen is drawn from the bundled font, which the web view has loaded.
  const bundled = [...document.fonts].filter((f) => f.family.replace(/"/g, '') === 'Noto Sans SC');
  await r({ exported: true, bundledFontLoaded: bundled.some((f) => f.status === 'loaded') });
`),
  );
  const exported = await run.report((r) => (r.exported ? r : undefined), 120000);
  assert.equal(exported.bundledFontLoaded, true);
  assert.ok(await waitFor(() => saveDialogs().length === 1, 30000), 'the save dialog is shown');
  const target = path.join(home.root, 'chosen', 'sea.json');
  mkdirSync(path.dirname(target));
  // Answered a while later, as a person would: the file is still there to be saved.
  await sleep(1500);
  await answerDialog(saveDialogs()[0], [{ key: 'ctrl+a' }, { type: target }, { key: 'Return' }]);
  assert.ok(await waitFor(() => existsSync(target), 20000), 'the file is written where the dialog said');
  const expected = JSON.stringify(
    {
      name: '我的主题',
      baseMode: 'dark',
      colors: {
        primary: '#569cd6',
        secondary: '#c586c0',
        background: '#1e1e1e',
        paper: '#252526',
        divider: '#3c3c3c',
        textPrimary: '#cccccc',
        textSecondary: '#858585',
      },
    },
    null,
    2,
  );
  assert.ok(await waitFor(() => readFileSync(target, 'utf8') === expected, 10000), readFileSync(target, 'utf8'));
  assert.deepEqual(readdirSync(downloads), []);
  run.stop();
  await run.exited;
});

test('a name like a path or a hidden file is offered as one plain name; closing with a dialog open writes nothing', async () => {
  // Written by the test once the second dialog is open; the page then closes the window.
  const go = path.join(home.root, 'close-now');
  const run = launchHarness(
    home,
    makeDist(
      home.root,
      String.raw`
    const save = (name, text) => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
    };
    await wait(300);
    const exists = async (path) => {
      for (;;) {
        try {
          return await bridge.invoke('read_file_content', { path });
        } catch {
          await wait(200);
        }
      }
    };
    save('../../逃出/.hidden.json', 'first');
    await r({ first: 'offered' });
    await exists(${JSON.stringify(path.join(downloads, 'hidden.json'))});
    save('second.json', 'second');
    await r({ second: 'offered' });
    await exists(${JSON.stringify(go)});
    await bridge.invoke('plugin:window|close');
  `,
    ),
  );
  await run.report((r) => r.first);
  assert.ok(await waitFor(() => saveDialogs().length === 1, 30000), 'the first dialog is shown');
  // Accepting the offered name saves into the download folder.
  await answerDialog(saveDialogs()[0], [{ key: 'Return' }]);
  // The page's name pointed two folders up, at a hidden file; the dialog offered a plain visible name.
  const saved = path.join(downloads, 'hidden.json');
  assert.ok(await waitFor(() => existsSync(saved), 20000), `saved as ${readdirSync(downloads)}`);
  assert.equal(readFileSync(saved, 'utf8'), 'first');
  assert.ok(!existsSync(path.join(home.root, '逃出')) && !existsSync(path.join(home.env.HOME, '..', '逃出')));

  await run.report((r) => r.second);
  assert.ok(await waitFor(() => saveDialogs().length === 1, 30000), 'the second dialog is shown');
  writeFileSync(go, '');
  const exit = await Promise.race([run.exited, sleep(20000).then(() => 'still running')]);
  assert.deepEqual(exit, { code: 0, signal: null });
  assert.deepEqual(readdirSync(downloads), ['hidden.json']);
});

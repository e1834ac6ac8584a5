// The page in Chromium: start-up, stored settings, themes, the background picture and the project switch.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { DIST, launchBrowser, pixelAt, waitForStart } from './lib/browser.mjs';
import { startFakeHost } from './lib/fakeHost.mjs';

const LAYOUT = 'vexorin-layout';
const record = (state) => JSON.stringify({ state, version: 0 });

async function withPage(fn, options) {
  const host = await startFakeHost({ dist: DIST, ...options });
  const browser = await launchBrowser();
  try {
    await fn({ host, ...browser });
  } finally {
    await browser.close();
    await host.close();
  }
}

// Opens the page once to reach its origin, stores a layout record, and starts it again.
async function startWith(page, host, state) {
  await page.goto(host.url);
  await page.evaluate(([k, v]) => localStorage.setItem(k, v), [LAYOUT, record(state)]);
  await page.reload();
  await waitForStart(page);
}

describe('start-up', () => {
  test('the splash counts up to 准备就绪 and gives way to the welcome page', () =>
    withPage(async ({ page, host }) => {
      const seen = new Set();
      await page.exposeFunction('vxSeen', (t) => seen.add(t));
      await page.addInitScript(() => {
        new MutationObserver(() => {
          const el = document.querySelector('[data-testid="splash-status"]');
          if (el) window.vxSeen(el.textContent);
        }).observe(document, { subtree: true, childList: true, characterData: true });
      });
      await page.goto(host.url);
      await waitForStart(page);
      assert.ok(seen.has('准备就绪'), [...seen].join(' | '));
      assert.ok(await page.isVisible('[data-testid="welcome-page"]'));
      const state = await page.evaluate(() => ({
        classes: document.getElementById('app-root').className,
        theme: document.getElementById('app-root').getAttribute('data-theme'),
        bg: document.getElementById('root').classList.contains('bg-active'),
        zoom: document.getElementById('root').style.transform,
      }));
      assert.deepEqual(state, { classes: 'gpu-accelerated', theme: null, bg: false, zoom: '' });
    }));

  test('the splash paints alone, the welcome page is under it when it fades, and the other pages load after', () =>
    withPage(async ({ page, host }) => {
      // What the document holds when the splash first shows and when its fade starts, and when it goes.
      await page.addInitScript(() => {
        const moments = (window.vxMoments = {});
        const welcome = () => !!document.querySelector('[data-testid="welcome-page"]');
        new MutationObserver(() => {
          const splash = document.querySelector('[data-testid="splash"]');
          if (splash && !moments.shown) moments.shown = { welcome: welcome() };
          if (splash?.classList.contains('splash-exit') && !moments.fading) moments.fading = { welcome: welcome() };
          if (!splash && moments.shown && !moments.gone) moments.gone = performance.now();
        }).observe(document, { subtree: true, childList: true, attributes: true });
      });
      await page.goto(host.url);
      await waitForStart(page);
      const chunk = (name) => new RegExp(`/assets/${name}-[^/]*\\.js$`);
      const loads = async () =>
        page.evaluate(() => performance.getEntriesByType('resource').map((e) => [e.name, e.startTime]));
      await page.waitForFunction(
        (names) => names.every((n) => performance.getEntriesByType('resource').some((e) => e.name.includes(n))),
        ['/assets/EditorPage-', '/assets/SettingsPage-', '/assets/DocsPage-'],
      );
      const moments = await page.evaluate(() => window.vxMoments);
      assert.deepEqual([moments.shown, moments.fading], [{ welcome: false }, { welcome: true }]);
      const loaded = await loads();
      for (const name of ['EditorPage', 'SettingsPage', 'DocsPage']) {
        const started = loaded.filter(([url]) => chunk(name).test(url)).map(([, at]) => at);
        assert.equal(started.length, 1, `${name} is fetched once`);
        assert.ok(started[0] > moments.gone, `${name} is fetched after the splash has gone`);
      }
    }));

  test('a stored zoom applies at start, Ctrl+0 resets it, and the reset survives a reload', () =>
    withPage(async ({ page, host }) => {
      await startWith(page, host, { appearanceSettings: { uiScale: 250 } });
      const zoom = () => page.evaluate(() => document.getElementById('root').style.transform);
      assert.equal(await zoom(), 'scale(2)');
      await page.keyboard.press('Control+0');
      assert.equal(await zoom(), '');
      await page.reload();
      await waitForStart(page);
      assert.equal(await zoom(), '');
      const stored = await page.evaluate(
        (k) => JSON.parse(localStorage.getItem(k)).state.appearanceSettings.uiScale,
        LAYOUT,
      );
      assert.equal(stored, 100);
    }));
});

describe('themes', () => {
  const cases = [
    { name: 'dark', state: {}, bg: [30, 30, 30], dataTheme: null },
    { name: 'light', state: { themeMode: 'light' }, bg: [245, 245, 245], dataTheme: 'light' },
    {
      name: 'custom, with one unreadable colour',
      state: {
        themeMode: 'custom-sea',
        customThemes: [
          {
            id: 'custom-sea',
            name: 'Sea',
            baseMode: 'light',
            colors: {
              primary: 'nonsense',
              secondary: '#ff8800',
              background: '#102030',
              paper: '#203040',
              divider: '#405060',
              textPrimary: '#ffffff',
              textSecondary: '#cccccc',
            },
          },
        ],
      },
      bg: [16, 32, 48],
      dataTheme: null,
    },
  ];
  for (const c of cases) {
    test(c.name, () =>
      withPage(async ({ page, host }) => {
        await startWith(page, host, c.state);
        const welcome = page.locator('[data-testid="welcome-page"]');
        const computed = await welcome.evaluate((el) => getComputedStyle(el).backgroundColor);
        assert.equal(computed, `rgb(${c.bg.join(', ')})`);
        // Right of the paper-coloured left column, in the padding of the recent-projects area.
        assert.deepEqual(await pixelAt(page, 330, 400), c.bg);
        assert.equal(await page.getAttribute('#app-root', 'data-theme'), c.dataTheme);
      }),
    );
  }
});

describe('background picture', () => {
  // A 2×2 red PNG.
  const RED =
    'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGP4z8AARAwMDAwMAA3vAf/Ad9GWAAAAAElFTkSuQmCC';
  test('a stored picture is shown behind the page, and clearing it by event removes it', () =>
    withPage(async ({ page, host }) => {
      await page.goto(host.url);
      await waitForStart(page);
      await page.evaluate(
        (url) =>
          new Promise((resolve, reject) => {
            const open = indexedDB.open('vexorin-bg', 1);
            open.onsuccess = () => {
              const tx = open.result.transaction('images', 'readwrite');
              tx.objectStore('images').put(url, 'background');
              tx.oncomplete = () => resolve();
              tx.onerror = () => reject(tx.error);
            };
            open.onerror = () => reject(open.error);
          }),
        RED,
      );
      await page.reload();
      await waitForStart(page);
      const shown = await page.evaluate(() => ({
        active: document.getElementById('root').classList.contains('bg-active'),
        image: document.getElementById('root').style.getPropertyValue('--bg-image').startsWith('url(data:image/png;'),
        hasClass: document.getElementById('app-root').classList.contains('has-bg-image'),
        body: getComputedStyle(document.body).backgroundColor,
      }));
      assert.deepEqual(shown, { active: true, image: true, hasClass: true, body: 'rgba(0, 0, 0, 0)' });
      // Surfaces let the picture through: 1 − 0.15.
      const welcomeBg = await page
        .locator('[data-testid="welcome-page"]')
        .evaluate((el) => getComputedStyle(el).backgroundColor);
      assert.equal(welcomeBg, 'rgba(30, 30, 30, 0.85)');
      await page.evaluate(() => window.dispatchEvent(new CustomEvent('bg-image-changed', { detail: null })));
      await page.waitForFunction(() => !document.getElementById('app-root').classList.contains('has-bg-image'));
      const cleared = await page.evaluate(() => ({
        active: document.getElementById('root').classList.contains('bg-active'),
        image: document.getElementById('root').style.getPropertyValue('--bg-image'),
      }));
      assert.deepEqual(cleared, { active: false, image: '' });
    }));
});

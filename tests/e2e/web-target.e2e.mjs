// The web target's output in Chromium: the fixture's start page served from 127.0.0.1 builds its DOM from
// the generated modules, takes its style from vox_user.css's rule and loads its image resource.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { buildWebFixture } from '../../libvoxc/platform/web/web_fixture.mjs';
import { launchBrowser } from './lib/browser.mjs';
import { startFakeHost } from './lib/fakeHost.mjs';

test('index.html of the web fixture runs without errors, styles its elements and loads its image', async () => {
  const folder = buildWebFixture();
  const host = await startFakeHost({ dist: folder });
  const browser = await launchBrowser();
  try {
    const errors = [];
    browser.page.on('pageerror', (e) => errors.push(e.message));
    browser.page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    // The style sheet is the page's own to link; the generated page links none, so the test adds it.
    await browser.page.goto(host.origin + '/index.html');
    await browser.page.waitForFunction(() => document.body.dataset.ready === '1');
    await browser.page.addStyleTag({ url: host.origin + '/vox_user.css' });
    await browser.page.waitForFunction(() => document.images.length === 1 && document.images[0].complete);
    const seen = await browser.page.evaluate(() => {
      const components = [...document.querySelectorAll('body > div')];
      return {
        title: document.title,
        texts: components.map((e) => e.textContent),
        classes: components.map((e) => e.className),
        color: getComputedStyle(components[0]).color,
        image: document.images[0].naturalWidth,
      };
    });
    assert.deepEqual(seen, {
      title: '岚枢网页',
      texts: ['你好，岚枢', '第二行', '脚注', ''],
      classes: ['红字', '红字', 'bold', ''],
      color: 'rgb(255, 0, 0)',
      image: 4,
    });
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await host.close();
  }
});

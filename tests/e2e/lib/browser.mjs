// Debian's Chromium driven by playwright-core, with a fresh profile per launch.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const DIST = join(import.meta.dirname, '..', '..', '..', 'build', 'dist');

// The flags every launch of Debian's Chromium takes here.
export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
];

export async function launchBrowser({ width = 1280, height = 800, args = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'vexorin-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width, height },
    args: [...CHROMIUM_ARGS, ...args],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  return {
    context,
    page,
    logs,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until the splash has given way to the welcome page. (The splash's absence alone is also true before the
// page's first render has committed.)
export async function waitForStart(page) {
  await page.waitForFunction(
    () => !document.querySelector('[data-testid="splash"]') && document.querySelector('[data-testid="welcome-page"]'),
    null,
    { timeout: 15000 },
  );
}

// Opens the page at `url` with `state` as its stored layout and settings (and `storage`'s further records), and
// waits until it has started.
export async function openWithLayout(page, url, state, storage = {}) {
  await page.goto(url);
  await page.evaluate(
    ([v, storage]) => {
      localStorage.setItem('vexorin-layout', JSON.stringify({ state: v, version: 0 }));
      for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
    },
    [state, storage],
  );
  await page.reload();
  await waitForStart(page);
}

// The colour of one screen pixel, as [r, g, b].
export async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  const { inflateSync } = await import('node:zlib');
  // A 1×1 PNG: find the IDAT chunk and inflate it (filter byte, then RGB or RGBA).
  let pos = 8;
  const idat = [];
  let colorType = 6;
  while (pos < png.length) {
    const len = png.readUInt32BE(pos);
    const type = png.toString('ascii', pos + 4, pos + 8);
    if (type === 'IHDR') colorType = png[pos + 8 + 9];
    if (type === 'IDAT') idat.push(png.subarray(pos + 8, pos + 8 + len));
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  void colorType;
  return [raw[1], raw[2], raw[3]];
}

// The flows' driver (lib/driver.mjs) over a playwright-core page in Debian's Chromium: the browser's own input
// events at viewport points.
import { withSteps } from './driver.mjs';

// `browser` is what lib/browser.mjs's launchBrowser answers.
export function chromiumDriver(browser) {
  const { page } = browser;
  const withModifiers = async (modifiers, act) => {
    for (const m of modifiers) await page.keyboard.down(m);
    try {
      await act();
    } finally {
      for (const m of [...modifiers].reverse()) await page.keyboard.up(m);
    }
  };
  return withSteps({
    name: 'chromium',
    page,
    run: (fn, ...args) => page.evaluate(`(${fn})(...${JSON.stringify(args)})`),
    mouseMove: (x, y) => page.mouse.move(x, y),
    mouseDown: (button = 'left') => page.mouse.down({ button }),
    mouseUp: (button = 'left') => page.mouse.up({ button }),
    mouseClick: (x, y, { button = 'left', count = 1, modifiers = [] } = {}) =>
      withModifiers(modifiers, () => page.mouse.click(x, y, { button, clickCount: count })),
    press: (combo) => page.keyboard.press(combo),
    type: (text) => page.keyboard.type(text),
    screenshot: (file) => page.screenshot({ path: file }),
    logs: () => browser.logs,
  });
}

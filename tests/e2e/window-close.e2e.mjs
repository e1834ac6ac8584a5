// No typed text is lost, in the product window: the flows of lib/unsavedFlows.mjs (the same as in Chromium) with
// the X server's own pointer and keys, then on the same launch the window manager's close request (wmctrl, as
// its close button or the system does): with an edited file the page asks, "取消" keeps the window for longer
// than the page is given to answer, "保存" writes the file and the window closes. A page that never answers, on
// a launch of its own, does not keep the window open.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { windowIde } from './lib/ide.mjs';
import { shownText } from './lib/editorSteps.mjs';
import { unsavedTests } from './lib/unsavedFlows.mjs';
import { productWindows, sleep, TITLE, x } from './window-lib.mjs';

const ide = unsavedTests(windowIde);

// _NET_CLOSE_WINDOW to the window manager, which sends the window WM_DELETE_WINDOW.
const requestClose = (display) => x(display, 'wmctrl', ['-c', TITLE]);
const windowShown = (display) => productWindows(display).length === 1;

test("the window manager's close with an edited file asks; 取消 keeps the window, 保存 writes and closes", async () => {
  const { d, display, onDisk, listed, answer, typeAtEnd } = ide();
  await d.click({ css: '[data-tab-id="notes.md"]' });
  await typeAtEnd('!');
  const typed = await shownText(d);
  requestClose(display);
  assert.deepEqual(await listed(), ['notes.md']);
  await answer('取消');
  // Longer than the page is given to answer: the window waits for the user, not for a clock.
  await sleep(4500);
  assert.ok(windowShown(display), 'the window stays');
  assert.notEqual(onDisk('notes.md'), typed);
  requestClose(display);
  await listed();
  await d.click({ css: '[data-testid="unsaved-dialog"] button', text: '保存' });
  await d.check(() => !windowShown(display), 'the window closed');
  assert.equal(onDisk('notes.md'), typed);
});

test('a page that never answers does not keep the window open', async () => {
  const { project } = ide();
  const other = await windowIde({ project, layout: { editorSettings: { autoSave: false } } });
  try {
    assert.ok(windowShown(other.display));
    // The page guards its close, then stops answering anything for far longer than the window waits.
    await other.d.run(() => {
      setTimeout(() => {
        const end = Date.now() + 60000;
        while (Date.now() < end);
      }, 200);
    });
    await sleep(500);
    const asked = Date.now();
    requestClose(other.display);
    await other.d.check(() => !windowShown(other.display), 'the window closed', { timeout: 20000 });
    assert.ok(Date.now() - asked < 20000);
  } finally {
    await other.stop();
  }
});

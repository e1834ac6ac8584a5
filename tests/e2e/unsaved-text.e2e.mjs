// No typed text is lost, in Chromium (browser mode): the flows of lib/unsavedFlows.mjs, which the product window
// runs too (window-close.e2e.mjs), then the stand-in window's close request answered with "不保存".
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { chromiumIde } from './lib/ide.mjs';
import { FILES, unsavedTests } from './lib/unsavedFlows.mjs';

const ide = unsavedTests(chromiumIde);

test("the window's close request with an edited file: 不保存 lets the window close and writes nothing", async () => {
  const { d, control, onDisk, listed, answer, typeAtEnd } = ide();
  await d.click({ css: '[data-tab-id="notes.md"]' });
  const before = onDisk('notes.md');
  await typeAtEnd('x');
  // What the system's close request does to the stand-in window: it asks the page first.
  await control.call('plugin:window|close');
  assert.deepEqual(await listed(), ['notes.md']);
  await answer('不保存');
  await d.check(async () => (await control.call('vexorin-test:state')).value.closed, 'the window closing');
  assert.equal(onDisk('notes.md'), before);
  assert.notEqual(before, FILES['notes.md']);
});

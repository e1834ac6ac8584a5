// The code editor in the product window: the flows of lib/editorFlows.mjs (the same as in Chromium) with the X
// server's own pointer and keys, then on the same launch what only the window has: a drag over the terminal's
// canvas copied to the system clipboard, the assistant panel's answer, whose code is selected with the pointer
// and copied with Ctrl+C, and the help page's text selected with the pointer.
// e2e: alone (the X pointer's events land late on a loaded machine; run with nothing beside it)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, test } from 'node:test';
import { startChatService } from '../lib/chatService.mjs';
import { control } from './lib/driver.mjs';
import { editorTests } from './lib/editorFlows.mjs';
import { windowIde } from './lib/ide.mjs';

let service;
after(() => service?.close());

// The assistant is set up as an earlier version left it: its key in the stored record (with no credential store
// here it stays in memory for the session).
const ide = editorTests(async (options) => {
  service = await startChatService();
  return windowIde({
    ...options,
    storage: {
      'vexorin-ai': JSON.stringify({
        state: {
          settings: {
            activePresetId: 'custom',
            useCodeIndex: false,
            presets: [{ id: 'custom', name: '自定义', apiUrl: service.url, apiKey: 'sk-window', model: 'e2e' }],
          },
        },
        version: 0,
      }),
    },
  });
});

const clipboard = (display) => {
  try {
    return execFileSync('xclip', ['-selection', 'clipboard', '-o'], {
      env: { ...process.env, DISPLAY: display },
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    });
  } catch {
    return null;
  }
};

test('a drag over the terminal’s first row selects it; Ctrl+Shift+C copies it to the system clipboard', async () => {
  const { d, display } = ide();
  await d.click(control('终端'));
  await d.click(control('新建终端'));
  const view = { css: '[data-testid="terminal-view"]' };
  await d.click(view);
  await d.until(() => !!document.activeElement?.closest('[data-testid="terminal-view"]'), 'the terminal’s focus');
  await d.type('clear; echo vxmark$((6*7))');
  await d.press('Enter');
  // After the clear the output is the first row: dragged over from its left edge to the view's right edge (the
  // row's padding is 4 px, a row is more than 10 px high).
  const box = await d.run(() => {
    const r = document.querySelector('[data-testid="terminal-view"]').getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top };
  });
  let copied = null;
  await d
    .check(async () => {
      await d.drag({ x: box.left + 5, y: box.top + 10 }, { x: box.right - 8, y: box.top + 10 });
      await d.press('Control+Shift+c');
      copied = clipboard(display);
      return copied?.trim() === 'vxmark42';
    }, 'the copied first row')
    .catch((e) => assert.fail(`${e.message}: ${JSON.stringify(copied)}`));
  await d.click(control('关闭 终端 1'));
  await d.waitGone('[data-testid="terminal-view"]');
});

test('the assistant panel: its input takes a click and typing, and its answer’s code is selected with the pointer and copied', async () => {
  const { d, display } = ide();
  service.script({ text: ['代码如下：\n\n```vx\nvx-code-42\n```\n'] });
  await d.click(control('AI 助手', { inside: '[data-testid="right-activity-strip"]' }));
  await d.click({ css: '[data-testid="ai-chat-panel"] textarea[aria-label="消息"]' });
  await d.type('hello');
  await d.until(
    () => document.querySelector('[data-testid="ai-chat-panel"] textarea[aria-label="消息"]')?.value === 'hello',
    'the typed question in the input',
  );
  await d.press('Enter');
  const code = '[data-testid="chat-message"][data-role="assistant"] pre code';
  await d.until((code) => document.querySelector(code)?.textContent.includes('vx-code-42'), 'the answer', {}, code);
  await d.drag({ css: code, at: [0.005, 0.5] }, { css: code, at: [0.99, 0.5] });
  await d.until(() => window.getSelection().toString().trim() === 'vx-code-42', 'the code selected');
  await d.press('Control+c');
  await d.check(() => clipboard(display)?.trim() === 'vx-code-42', 'the code on the system clipboard');
});

test('the help page’s text is selected with the pointer', async () => {
  const { d } = ide();
  await d.click(control('帮助', { inside: '[data-testid="right-activity-strip"]' }));
  await d.click(control('文档'));
  const paragraph = '[data-testid="docs-page"] p';
  await d.waitFor(paragraph, 'the help page');
  await d.drag({ css: paragraph, at: [0.02, 0.5] }, { css: paragraph, at: [0.5, 0.5] });
  await d.until(
    (paragraph) => {
      const selected = window.getSelection().toString();
      return selected.length > 2 && document.querySelector(paragraph).textContent.includes(selected);
    },
    'a piece of the paragraph selected',
    {},
    paragraph,
  );
});

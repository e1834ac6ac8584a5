// What the two editor benchmarks share: their generated 岚枢 files, the figures they print, and the IDE's side of
// a run (the bare editor's side is in bare_editor.mjs).
import { cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { classText } from './account_class.mjs';
import { connectRaw, ROOT, startServer } from '../../tests/e2e/harness.mjs';
import { waitForStart } from '../../tests/e2e/lib/browser.mjs';
import { openProject } from '../../tests/e2e/lib/editorPage.mjs';

// A file of `lines` lines as the editor counts them (the last one empty): one package of account classes.
export function vxFile(lines) {
  let text = '包名 基准\n\n';
  for (let k = 0; text.split('\n').length + 56 <= lines; ++k) text += classText(`账户${k}`) + '\n';
  while (text.split('\n').length < lines) text += '\n';
  return text;
}

export const percentile = (list, p) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
};

export const ms = (v) => `${v.toFixed(1)} ms`;

export const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

// Runs `use(page, logs)` on a new page of `browser` showing the IDE in browser mode with the real native side,
// the project folder `dir` open in it: the repository's standard library and `files` (relative path → text).
// `beforeOpen(page)` runs once the page has started, before the project is opened. The page, the native side and
// its connection are gone when it returns.
export async function withIdeProject(browser, dir, files, use, { beforeOpen } = {}) {
  cpSync(join(ROOT, 'tests', 'fixtures', '基本库'), join(dir, '基本库'), { recursive: true });
  for (const [rel, text] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, rel)), { recursive: true });
    writeFileSync(join(dir, rel), text);
  }
  const server = await startServer();
  const control = await connectRaw(server);
  const page = await browser.context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  try {
    await page.goto(server.url);
    await waitForStart(page);
    await beforeOpen?.(page);
    await openProject(page, control, dir);
    return await use(page, logs);
  } finally {
    await page.close();
    control.close();
    await server.stop();
  }
}

// A bare editor of the page's editor library, for the editor benchmarks' peers: the library's own prebuilt bundle
// and one page served from loopback, with named texts under /__bench__/NAME.
import { readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

import { ROOT } from '../../tests/e2e/harness.mjs';

const MONACO_MIN = join(ROOT, 'node_modules', 'monaco-editor', 'min');
const TYPES = { '.js': 'text/javascript', '.css': 'text/css', '.ttf': 'font/ttf' };

// `script` runs once the library is loaded (as `monaco`); the page is at the answered `url` until `close`.
export async function serveBareEditor(script, texts) {
  const page = `<!doctype html><meta charset="utf-8"><style>html,body,#e{margin:0;height:100%}</style>
<div id="e"></div><script src="/min/vs/loader.js"></script><script>
require.config({ paths: { vs: '/min/vs' } });
require(['vs/editor/editor.main'], async () => {
${script}
});
</script>`;
  const http = createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (url === '/') return res.writeHead(200, { 'content-type': 'text/html' }).end(page);
    const name = url.startsWith('/__bench__/') ? url.slice('/__bench__/'.length) : null;
    if (name !== null && name in texts)
      return res.writeHead(200, { 'content-type': 'text/plain; charset=utf-8' }).end(texts[name]);
    const path = normalize(join(MONACO_MIN, url.replace(/^\/min\//, '')));
    if (!path.startsWith(MONACO_MIN) || !statSync(path, { throwIfNoEntry: false })?.isFile())
      return res.writeHead(404).end();
    res.writeHead(200, { 'content-type': TYPES[extname(path)] ?? 'application/octet-stream' }).end(readFileSync(path));
  });
  await new Promise((r) => http.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${http.address().port}/`, close: () => http.close() };
}

// Runs `use(tab)` on a new page of `browser` showing the bare editor that `script` makes: the script sets
// `window.ready` once its editor has the focus, and `use` starts with a click into the text.
export async function withBareEditor(browser, script, texts, use) {
  const server = await serveBareEditor(script, texts);
  const tab = await browser.context.newPage();
  try {
    await tab.goto(server.url);
    await tab.waitForFunction(() => window.ready === true, null, { timeout: 120000 });
    await tab.locator('.view-lines').click();
    return await use(tab);
  } finally {
    await tab.close();
    server.close();
  }
}

// A bare editor of the page's editor library, for the editor benchmarks' peers: the library's own prebuilt bundle
// and one page served from loopback, with named texts under /__bench__/NAME and, when asked for, the web fonts the
// IDE's page bundles (so both sides draw the same glyphs).
import { readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

import { ROOT } from '../../tests/e2e/harness.mjs';

const MONACO_MIN = join(ROOT, 'node_modules', 'monaco-editor', 'min');
const FONT_PACKAGES = join(ROOT, 'node_modules', '@fontsource-variable');
const TYPES = { '.js': 'text/javascript', '.css': 'text/css', '.ttf': 'font/ttf', '.woff2': 'font/woff2' };

// A font package's style sheet as the IDE's page bundles it: its families named without " Variable", its files
// marked plain woff2 (frontend/vite.config.ts, bundledFontNames).
const pageFontCss = (css) =>
  css
    .replace(/font-family: '([^']+) Variable'/g, "font-family: '$1'")
    .replace(/format\('woff2-variations'\)/g, "format('woff2')");

// `script` runs once the library is loaded (as `monaco`); the page is at the answered `url` until `close`. `fonts`
// names font packages (as "noto-sans-mono") whose faces the page offers.
export async function serveBareEditor(script, texts, { fonts = [] } = {}) {
  const links = fonts.map((name) => `<link rel="stylesheet" href="/fonts/${name}/index.css">`).join('');
  const page = `<!doctype html><meta charset="utf-8"><style>html,body,#e{margin:0;height:100%}</style>${links}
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
    const font = /^\/fonts\/([a-z0-9-]+)\/(.+)$/.exec(url);
    if (font && fonts.includes(font[1])) {
      const path = normalize(join(FONT_PACKAGES, font[1], font[2]));
      if (!path.startsWith(join(FONT_PACKAGES, font[1])) || !statSync(path, { throwIfNoEntry: false })?.isFile())
        return res.writeHead(404).end();
      const body = extname(path) === '.css' ? pageFontCss(readFileSync(path, 'utf8')) : readFileSync(path);
      return res.writeHead(200, { 'content-type': TYPES[extname(path)] ?? 'application/octet-stream' }).end(body);
    }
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
export async function withBareEditor(browser, script, texts, use, options) {
  const server = await serveBareEditor(script, texts, options);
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

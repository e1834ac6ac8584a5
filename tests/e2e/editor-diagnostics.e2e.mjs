// The compiler in the page, end to end: the real native side in browser mode, the real compiler worker in
// Chromium, and fixture projects with the repository's standard library in a temp folder. The splash loads the
// module in the worker; a project opened from the welcome page is compiled in both copies and its one type
// error reaches the problems list and the status bar; fixed on disk and opened again, the project is clean.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { connectRaw, launchBrowser, startServer } from './harness.mjs';
import { waitForStart } from './lib/browser.mjs';

const LIBRARY = join(import.meta.dirname, '..', 'fixtures', '基本库');
const BROKEN = '包名 演示\n类 主程序\n\t方法 试()\n\t\t变量 乙 : 整数 = "一"\n\t结束 方法\n结束 类\n';
const FIXED = BROKEN.replace('"一"', '1');

let scratch;
let broken;
let clean;

function project(name, files) {
  const root = join(scratch, name);
  cpSync(LIBRARY, join(root, '基本库'), { recursive: true });
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(join(root, path, '..'), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  return root;
}

before(() => {
  scratch = mkdtempSync(join(tmpdir(), 'vexorin-diagnostics-e2e-'));
  broken = project('有错误的项目', { 'src/主程序.vx': BROKEN, 'vexorin.json': '{"packageName":"演示"}' });
  clean = project('干净的项目', { 'src/计数器.vx': '包名 演示\n类 计数器\n\t变量 计数 : 整数 = 0\n结束 类\n' });
});
after(() => rmSync(scratch, { recursive: true, force: true }));

async function until(check, what, timeout = 20000) {
  for (const start = Date.now(); Date.now() - start < timeout;) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail('timed out waiting for ' + what);
}

test('a type error in a fixture project reaches the problems list and the status bar, and goes once fixed', async () => {
  const server = await startServer({ env: { XDG_DATA_HOME: join(scratch, 'data') } });
  const browser = await launchBrowser();
  const control = await connectRaw(server);
  const { page, logs } = browser;
  // The wasm modules the page's main thread compiles: the compiler module is compiled once, in the worker, and
  // the main-thread copy instantiates the worker's.
  await browser.context.addInitScript(() => {
    window.__wasmCompiles = 0;
    for (const name of ['compile', 'compileStreaming', 'instantiateStreaming']) {
      const original = WebAssembly[name];
      WebAssembly[name] = function (...args) {
        window.__wasmCompiles++;
        return original.apply(this, args);
      };
    }
  });
  const answerPicker = async (path) => {
    await until(async () => (await control.call('vexorin-test:state')).value.pendingPickers === 1, 'the picker');
    await control.call('vexorin-test:answer_folder', { path });
  };
  const openFromMenu = async (item) => {
    await page.click('[data-testid="project-button"]');
    await page.getByRole('menuitem', { name: item }).click();
  };
  const problems = () => page.getByTestId('problem-row').allTextContents();
  const errors = () => page.getByTestId('status-errors').textContent();
  try {
    await page.goto(server.url);
    await waitForStart(page);
    // The splash's compiler step loaded the real module in the worker: no start-up failure was shown.
    assert.equal(await page.getByText('启动时出错').count(), 0);
    assert.ok(!logs.some((l) => l.startsWith('[VoxcClient]')), logs.join('\n'));

    await page.getByRole('button', { name: '打开项目' }).click();
    await answerPicker(broken);
    await page.getByTestId('title-bar').waitFor();
    await page.getByRole('tab', { name: '问题' }).click();
    await until(async () => (await problems()).length > 0, 'the type error in the problems list');
    assert.deepEqual(await problems(), ['变量"乙"初始值和声明类型不匹配[4:15]']);
    assert.equal(await errors(), '1');
    assert.ok(logs.includes('[VexorinStore] 扫描到 1 个 .vx 文件'), logs.join('\n'));
    assert.ok(logs.includes('[VexorinStore] 扫描到 9 个基本库 .vx 文件'));
    assert.ok(logs.some((l) => l.startsWith('[VexorinStore] 已加载项目配置:')));
    assert.ok(logs.includes('[VexorinStore] 主线程编译器初始化完成'));
    assert.equal(await page.evaluate(() => window.__wasmCompiles), 0);

    // Fixed on disk; another project, then this one again from the title bar's recent list.
    writeFileSync(join(broken, 'src', '主程序.vx'), FIXED);
    await openFromMenu('打开项目...');
    await answerPicker(clean);
    await until(() => logs.includes(`[App] 项目切换: ${broken} → ${clean}`), 'the switch to the clean project');
    await openFromMenu(/有错误的项目/);
    await until(() => logs.includes(`[App] 项目切换: ${clean} → ${broken}`), 'the switch back');
    const compiles = () => logs.filter((l) => l === '[VexorinStore] 项目编译成功').length;
    await until(() => compiles() === 3, 'the third compile');
    // The project-wide lint runs at the first idle moment after the compile, at the latest 500 ms later.
    await page.waitForTimeout(1500);
    assert.equal(await page.getByText('没有检测到问题').count(), 1);
    assert.deepEqual(await problems(), []);
    assert.equal(await errors(), '0');
  } finally {
    control.close();
    await browser.close();
    await server.stop();
  }
});

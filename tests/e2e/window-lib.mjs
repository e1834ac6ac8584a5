// Shared helpers of the window tests: a private X server (and window manager), a temp home with a fake
// system browser, and launches of the window with a test page. Everything started here is stopped by
// `cleanup()`, which the tests register with `after`.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, existsSync, chmodSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = process.env.VX_BUILD ?? path.join(repo, 'build');
export const productBinary = path.join(buildDir, 'vexorin-ide');
export const harnessBinary = process.env.VX_HARNESS ?? path.join(buildDir, 'native/bin/vexorin-window-harness');
export const TITLE = '岚枢 VexOrinIDE';

// Where a run leaves its window pictures: beside the test logs, or with VX_UPDATE_SCREENS=1 over the committed
// ones in tests/screens/.
export const screensDir = () =>
  process.env.VX_UPDATE_SCREENS
    ? path.join(repo, 'tests', 'screens')
    : path.join(buildDir, 'test-logs', 'window-screens');

const started = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function track(child) {
  started.push(child);
  return child;
}

function stop(child, signal = 'SIGTERM') {
  if (child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, signal);
  } catch {
    try {
      child.kill(signal);
    } catch {
      /* gone */
    }
  }
}

export async function cleanup() {
  for (const child of started.reverse()) stop(child);
  await sleep(300);
  for (const child of started) stop(child, 'SIGKILL');
  started.length = 0;
}

// A private X server on a free display number, with openbox when `wm` is set.
export async function startDisplay({ wm = false } = {}) {
  const xvfb = track(
    spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
      detached: true,
    }),
  );
  const display = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Xvfb did not start')), 10000);
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(':' + text.trim());
      }
    });
    xvfb.on('exit', () => reject(new Error('Xvfb exited')));
  });
  if (wm) {
    track(
      spawn('openbox', ['--sm-disable'], {
        env: { ...process.env, DISPLAY: display },
        stdio: 'ignore',
        detached: true,
      }),
    );
    await sleep(500);
  }
  return display;
}

// A temp home with XDG folders and a fake default handler for http/https/mailto/tel that records addresses.
export function makeHome(display) {
  const root = mkdtempSync(path.join(process.env.VX_TEST_TMP ?? tmpdir(), 'vx-window-'));
  const dirs = { home: 'home', data: 'data', config: 'config', cache: 'cache', runtime: 'runtime' };
  for (const k of Object.keys(dirs)) {
    dirs[k] = path.join(root, dirs[k]);
    mkdirSync(dirs[k], { recursive: true, mode: 0o700 });
  }
  const opened = path.join(root, 'opened.txt');
  const recorder = path.join(root, 'record-url.sh');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(recorder, 0o755);
  mkdirSync(path.join(dirs.data, 'applications'), { recursive: true });
  const schemes = ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}`);
  writeFileSync(
    path.join(dirs.data, 'applications', 'fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=${recorder} %u\nMimeType=${schemes.join(';')};\nNoDisplay=true\n`,
  );
  writeFileSync(
    path.join(dirs.config, 'mimeapps.list'),
    `[Default Applications]\n${schemes.map((s) => `${s}=fake-browser.desktop`).join('\n')}\n`,
  );
  const env = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    XDG_DATA_DIRS: '/usr/local/share:/usr/share',
    DISPLAY: display,
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
    // No session bus: nothing may start one behind the test's back.
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(root, 'no-bus')}`,
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
    GSETTINGS_BACKEND: 'memory',
  };
  return {
    root,
    env,
    opened: () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []),
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

// A page folder for the harness: index.html running `script` (a module) with `r(value)` reporting one line.
export function makeDist(root, script, { body = '' } = {}) {
  const dist = mkdtempSync(path.join(root, 'dist-'));
  writeFileSync(
    path.join(dist, 'index.html'),
    `<!doctype html>
<html><head><meta charset="utf-8"><title>window test</title>
<style>html,body{margin:0;height:100%;background:#2a6}</style></head>
<body>${body}<script type="module" src="/test.js"></script></body></html>`,
  );
  writeFileSync(
    path.join(dist, 'test.js'),
    `
const bridge = window.__VEXORIN_BRIDGE__;
const r = (value) => bridge.invoke('vexorin-test:report', { line: JSON.stringify(value) });
const wait = (ms) => new Promise((res) => setTimeout(res, ms));
try {
${script}
} catch (e) {
  await r({ error: String(e && e.stack || e) });
}
`,
  );
  return dist;
}

// One launch: its stdout reports, stderr, and its exit.
export function launch(binary, args, env) {
  const child = track(spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true }));
  const run = { child, reports: [], stderr: '', waiters: [] };
  let buffer = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (d) => {
    buffer += d;
    let nl;
    while ((nl = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, nl);
      buffer = buffer.slice(nl + 1);
      if (line.startsWith('REPORT ')) run.reports.push(JSON.parse(line.slice(7)));
      for (const w of run.waiters) w();
    }
  });
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (d) => {
    run.stderr += d;
  });
  child.on('error', (e) => {
    run.stderr += String(e);
    run.reports.push({ error: String(e) });
    for (const w of run.waiters) w();
  });
  run.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  // Resolves with the first report for which `pick` returns a value.
  run.report = (pick, timeout = 60000) =>
    new Promise((resolve, reject) => {
      const check = () => {
        for (const rep of run.reports) {
          const v = pick(rep);
          if (v !== undefined) {
            clearTimeout(timer);
            run.waiters = run.waiters.filter((w) => w !== check);
            resolve(v);
            return;
          }
        }
        const err = run.reports.find((rep) => rep.error);
        if (err) {
          clearTimeout(timer);
          reject(new Error('page failed: ' + err.error));
        }
      };
      const timer = setTimeout(
        () => reject(new Error(`no such report; got ${JSON.stringify(run.reports)}\n${run.stderr}`)),
        timeout,
      );
      run.waiters.push(check);
      check();
    });
  run.stop = () => stop(child);
  return run;
}

export function launchHarness(home, dist) {
  return launch(harnessBinary, ['--dist', dist], home.env);
}

export async function waitFor(fn, timeout = 10000, step = 100) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) return v;
    await sleep(step);
  }
}

export function x(display, cmd, args) {
  return execFileSync(cmd, args, {
    env: { ...process.env, DISPLAY: display },
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
  });
}

// The top-level windows titled like the product (xdotool lists X window ids).
export function productWindows(display) {
  try {
    return x(display, 'xdotool', ['search', '--onlyvisible', '--name', `^${TITLE}$`])
      .split('\n')
      .filter(Boolean);
  } catch {
    return [];
  }
}

export { sleep };

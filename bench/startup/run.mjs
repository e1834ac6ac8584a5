#!/usr/bin/env node
// Start-up benchmark: time from process start to the page's first script running, median of several
// launches under a private Xvfb, for the IDE's window (the real start-up path: shared state, context
// thread, window, asset scheme, bridge) and for a bare WebKitGTK program showing the same page.
//
//   node bench/startup/run.mjs [launches]      (after `make build`)
import { spawn } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startDisplay, makeHome, cleanup, buildDir, harnessBinary } from '../../tests/e2e/window-lib.mjs';

const launches = Number(process.argv[2] ?? 7);
const peerBinary = process.env.VX_BENCH_PEER ?? path.join(buildDir, 'native/bin/bench-startup-bare-webview');

// The page: the built page when there is one, else a small page; its first script says it runs.
const first = `<script>(() => {
  const b = window.__VEXORIN_BRIDGE__;
  if (b) b.invoke('vexorin-test:report', { line: '"first-script"' });
  else window.webkit.messageHandlers.bench.postMessage('first-script');
})();</script>`;
const work = mkdtempSync(path.join(tmpdir(), 'vx-bench-startup-'));
const dist = path.join(work, 'dist');
const built = path.join(buildDir, 'dist');
if (existsSync(path.join(built, 'index.html'))) cpSync(built, dist, { recursive: true });
else {
  mkdirSync(dist);
  writeFileSync(
    path.join(dist, 'index.html'),
    '<!doctype html><html><head><meta charset="utf-8"></head><body><h1>岚枢</h1></body></html>',
  );
}
const index = path.join(dist, 'index.html');
writeFileSync(
  index,
  readFileSync(index, 'utf8').replace(/<head[^>]*>/i, (m) => m + first),
);

function once(binary, args, env, marker) {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'ignore'], detached: true });
    let out = '';
    const timer = setTimeout(() => {
      process.kill(-child.pid, 'SIGKILL');
      reject(new Error(`${binary}: no first script`));
    }, 60000);
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes(marker)) {
        const ms = Number(process.hrtime.bigint() - t0) / 1e6;
        clearTimeout(timer);
        process.kill(-child.pid, 'SIGTERM');
        child.on('exit', () => resolve(ms));
      }
    });
    child.on('error', reject);
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};

try {
  const display = await startDisplay();
  const home = makeHome(display);
  const ours = [],
    peer = [];
  // One warm-up launch each (caches, data folders), then alternate so load changes hit both alike.
  await once(harnessBinary, ['--dist', dist], home.env, 'REPORT "first-script"');
  await once(peerBinary, [pathToFileURL(index).href], home.env, 'FIRST-SCRIPT');
  for (let i = 0; i < launches; i++) {
    ours.push(await once(harnessBinary, ['--dist', dist], home.env, 'REPORT "first-script"'));
    peer.push(await once(peerBinary, [pathToFileURL(index).href], home.env, 'FIRST-SCRIPT'));
  }
  const fmt = (xs) => xs.map((v) => v.toFixed(0)).join(' ');
  console.log(`startup to first script, median of ${launches} launches under Xvfb:`);
  console.log(`  vexorin window      ${median(ours).toFixed(0)} ms   (${fmt(ours)})`);
  console.log(`  bare WebKitGTK peer ${median(peer).toFixed(0)} ms   (${fmt(peer)})`);
  home.remove();
} finally {
  await cleanup();
  rmSync(work, { recursive: true, force: true });
}

// The bridge under load in browser mode: round trips of `greet` from one client while another client keeps the
// Git service (`git_status` of a 30,000-file repository) and the code index (`build_code_index` of the same
// folder) busy without a pause, beside the same client's figures on an idle server.
//
//   node bench/bridge-load/bench.mjs [--calls 2000] [--files 30000]
//
// Needs build/vexorin-ide (make build) and git. Goal: p99 under load below 5 ms.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { connectRaw, startServer } from '../../tests/e2e/harness.mjs';

const arg = (name, dflt) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};
const CALLS = arg('--calls', 2000);
const FILES = arg('--files', 30000);
const PER_DIR = 100;

const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};

// At least `n` round trips, and more until `until()` holds.
async function greetLatencies(c, n, until = () => true) {
  const times = [];
  for (let i = 0; i < n || !until(); i++) {
    const t0 = process.hrtime.bigint();
    const r = await c.call('greet', { name: 'bench' + i });
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    if (!r.ok) throw new Error('greet failed: ' + r.error);
  }
  return times;
}

// A repository of FILES small source files in folders of PER_DIR, all committed, then 1 in 30 edited and 300
// new ones, so that every status has contents to compare and line counts to make.
function makeRepository(dir) {
  const env = {
    ...process.env,
    GIT_AUTHOR_NAME: 'Bench',
    GIT_AUTHOR_EMAIL: 'bench@example.com',
    GIT_COMMITTER_NAME: 'Bench',
    GIT_COMMITTER_EMAIL: 'bench@example.com',
    GIT_CONFIG_NOSYSTEM: '1',
    HOME: dir,
  };
  const git = (...args) => execFileSync('git', args, { cwd: join(dir, 'repo'), env, stdio: 'ignore' });
  const repo = join(dir, 'repo');
  mkdirSync(repo);
  const source = (i, extra = '') =>
    `export function calc${i}(a: number, b: number): number {\n  return a + b + ${i};\n}\n${extra}`;
  for (let i = 0; i < FILES; i++) {
    if (i % PER_DIR === 0) mkdirSync(join(repo, `d${i / PER_DIR}`));
    writeFileSync(join(repo, `d${Math.floor(i / PER_DIR)}`, `f${i}.ts`), source(i));
  }
  git('init', '-q', '-b', 'main');
  git('add', '-A');
  git('commit', '-q', '-m', 'base');
  for (let i = 0; i < FILES; i += 30)
    writeFileSync(join(repo, `d${Math.floor(i / PER_DIR)}`, `f${i}.ts`), source(i, 'export const changed = 1;\n'));
  for (let i = 0; i < 300; i++) writeFileSync(join(repo, `d${i}`, `new${i}.ts`), source(i));
  return repo;
}

const dir = mkdtempSync(join(tmpdir(), 'vexorin-bridge-load-'));
const server = await startServer();
try {
  process.stdout.write(`making a repository of ${FILES} files … `);
  const repo = makeRepository(dir);
  console.log('done');

  const probe = await connectRaw(server);
  await greetLatencies(probe, 200); // warm-up
  const idle = await greetLatencies(probe, CALLS);

  // The other client: both services busy for the whole measurement, one call after another on a connection each
  // (a raw connection waits for one reply at a time).
  const loads = [];
  let running = true;
  const done = { git_status: 0, build_code_index: 0 };
  const loop = async (cmd, args) => {
    const load = await connectRaw(server);
    loads.push(load);
    while (running) {
      const r = await load.call(cmd, args);
      if (!r.ok) throw new Error(`${cmd} failed: ${r.error}`);
      done[cmd]++;
    }
  };
  const t0 = process.hrtime.bigint();
  const loops = [loop('git_status', { path: repo }), loop('build_code_index', { projectPath: repo })];
  // Measured once each service has started its first call.
  await new Promise((r) => setTimeout(r, 200));
  // Until each service has answered a few calls, so the figures span whole calls of both.
  const loaded = await greetLatencies(probe, CALLS, () => done.git_status >= 3 && done.build_code_index >= 3);
  running = false;
  await Promise.all(loops);
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
  for (const load of loads) load.close();
  probe.close();

  const line = (label, xs) =>
    `${label.padEnd(44)} ${String(xs.length).padStart(6)} calls   p50 ${percentile(xs, 50).toFixed(3)} ms   p99 ${percentile(xs, 99).toFixed(3)} ms   ` +
    `max ${Math.max(...xs).toFixed(3)} ms`;
  console.log(`greet round trips over ws://127.0.0.1 (node ${process.version})`);
  console.log(line('idle server', idle));
  console.log(line('while git_status and build_code_index run', loaded));
  console.log(
    `  load during the run: ${done.git_status} git_status and ${done.build_code_index} build_code_index ` +
      `of ${FILES} files in ${seconds.toFixed(1)} s`,
  );
  const p99 = percentile(loaded, 99);
  console.log(`goal: p99 under load below 5 ms: ${p99 < 5 ? 'met' : 'missed'} (${p99.toFixed(3)} ms)`);
} finally {
  await server.stop();
  rmSync(dir, { recursive: true, force: true });
}

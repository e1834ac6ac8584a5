// The native side through browser mode, met with what a confused page, a foreign file or a stuck call brings:
// arguments that are not JSON, huge frames, frames above the bound, relative paths, pipes and devices, a name that is
// not UTF-8, and a call that never ends when the server is told to stop.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { connectRaw, startServer } from './harness.mjs';

const GREETING = "Hello, x! You've been greeted from C++!";
const NOT_JSON = 'invalid IPC call: the arguments are not JSON (';

describe('one server', () => {
  let server;
  let dir;
  before(async () => {
    server = await startServer();
    dir = mkdtempSync(join(tmpdir(), 'vexorin-odd-input-'));
  });
  after(async () => {
    await server.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  test('a call whose arguments are not JSON is answered alone, and its connection goes on', async () => {
    // What JSON.stringify writes for a lone surrogate, and a number no double holds, on each kind of queue.
    const frames = [
      ['read_file_content (files)', `{"id":1,"cmd":"read_file_content","args":{"path":"/tmp/\\ud800"}}`],
      ['greet (main loop)', `{"id":2,"cmd":"greet","args":{"name":"\\udc00x"}}`],
      ['set_zoom (main loop)', `{"id":3,"cmd":"set_zoom","args":{"scaleFactor":1e400}}`],
      ['git_log (Git)', `{"id":4,"cmd":"git_log","args":{"path":"${dir}","limit":-1e400}}`],
      ['plugin:event|emit (host)', `{"id":5,"cmd":"plugin:event|emit","args":{"event":"e","payload":"\\ud800"}}`],
    ];
    const c = await connectRaw(server);
    for (const [name, text] of frames) {
      c.sendText(text);
      const m = await c.next();
      assert.equal(m.type, 'text', name);
      const id = Number(/"id":(\d+)/.exec(text)[1]);
      assert.equal(m.json.id, id, name);
      assert.equal(m.json.ok, false, name);
      assert.ok(m.json.error.startsWith(NOT_JSON), `${name}: ${m.json.error}`);
      assert.equal((await c.call('greet', { name: 'x' })).value, GREETING, name);
    }
    c.close();
  });

  test('a 64 MB save holds up neither the main loop nor another service', async (t) => {
    const file = join(dir, 'big.vx');
    const content = '一行岚枢代码\t"引号"\n'.repeat((64 * 1024 * 1024) / 32);
    const c = await connectRaw(server);
    const started = performance.now();
    c.sendText(JSON.stringify({ id: 900, cmd: 'write_file_content', args: { path: file, content } }));
    // Greet and read the folder (another service: the recent list) until the save is answered.
    const greets = [];
    let saved = null;
    let nextId = 901;
    while (saved === null) {
      const id = nextId++;
      const sent = performance.now();
      c.sendText(JSON.stringify({ id, cmd: 'greet', args: { name: 'x' } }));
      for (;;) {
        const m = await c.next(60000);
        assert.equal(m.type, 'text');
        if (m.id === 900) {
          saved = { ok: m.json.ok, ms: performance.now() - started };
          continue;
        }
        assert.equal(m.id, id);
        greets.push(performance.now() - sent);
        break;
      }
    }
    assert.equal(saved.ok, true);
    assert.equal(readFileSync(file, 'utf8'), content);
    // The first greet follows the 64 MB frame on the same connection, so it waits until the server has taken
    // the whole frame in; from its answer on, the save runs on the file service's queue.
    const [first, ...beside] = greets;
    const slowest = Math.max(...beside);
    const at = beside.indexOf(slowest) + 1;
    t.diagnostic(
      `save ${saved.ms.toFixed(0)} ms; first greet ${first.toFixed(0)} ms, then ${beside.length} beside it, ` +
        `slowest ${slowest.toFixed(1)} ms (greet ${at})`,
    );
    // Beside it, not behind it: the frame's arguments are parsed on the file service's queue.
    assert.ok(beside.length >= 2, `${beside.length} greets beside the save`);
    assert.ok(slowest < saved.ms / 4, `slowest greet ${slowest} ms (greet ${at}) beside a save of ${saved.ms} ms`);
    c.close();
    rmSync(file);
  });

  test('a frame above the bound closes its connection with the reason, and the server goes on', async () => {
    const c = await connectRaw(server);
    const size = 400 * 1024 * 1024;
    const head = Buffer.alloc(14); // a text frame, its 64-bit length, a mask key of zeros (which masks nothing)
    head[0] = 0x81;
    head[1] = 0x80 | 127;
    head.writeBigUInt64BE(BigInt(size), 2);
    c.sendRaw(head);
    c.sendRaw(Buffer.alloc(size, 0x20));
    const m = await c.next(120000);
    assert.equal(m.type, 'close');
    assert.equal(m.code, 1009);
    assert.equal(m.reason, `call frame of ${size} bytes, more than 402653184`);
    assert.equal((await (await connectRaw(server)).call('greet', { name: 'x' })).value, GREETING);
  });

  test('a relative path is refused, and nothing is written where the server runs', async () => {
    const refusal = (cmd, key, value) =>
      `invalid args \`${key}\` for command \`${cmd}\`: invalid value: string ${JSON.stringify(value)}, ` +
      'expected an absolute path';
    const rows = [
      ['write_file_content', { path: 'vexorin-relative.txt', content: 'x' }, 'path'],
      ['read_file_content', { path: '../../etc/passwd' }, 'path'],
      ['create_directory', { path: 'vexorin-relative-dir' }, 'path'],
      ['delete_path', { path: './package.json' }, 'path'],
      ['copy_path', { src: join(dir, 'nothing'), dest: 'vexorin-copy' }, 'dest'],
      ['git_init', { path: 'vexorin-repo' }, 'path'],
      ['create_terminal', { cwd: '.' }, 'cwd'],
      ['build_code_index', { projectPath: '' }, 'projectPath'],
    ];
    const before = readdirSync('.');
    const c = await connectRaw(server);
    for (const [cmd, args, key] of rows) {
      const answer = await c.call(cmd, args);
      assert.deepEqual([answer.ok, answer.error], [false, refusal(cmd, key, args[key])], cmd);
    }
    c.close();
    assert.deepEqual(readdirSync('.'), before);
  });

  test('a repository holding a name that is not UTF-8 answers its status, with that name marked', async () => {
    const repo = mkdtempSync(join(tmpdir(), 'vexorin-latin1-'));
    try {
      execFileSync('git', ['init', '-q', repo]);
      writeFileSync(join(repo, 'ok.vx'), 'x\n');
      writeFileSync(Buffer.concat([Buffer.from(repo + '/caf'), Buffer.from([0xe9]), Buffer.from('.vx')]), 'latin-1\n');
      const c = await connectRaw(server);
      const answer = await c.call('git_status', { path: repo });
      assert.equal(answer.ok, true);
      assert.deepEqual(
        answer.value.map((r) => [r.path, r.status, r.inexact_path ?? false]),
        [
          ['caf\ufffd.vx', 'untracked', true],
          ['ok.vx', 'untracked', false],
        ].sort(),
      );
      c.close();
    } finally {
      rmSync(repo, { recursive: true, force: true });
    }
  });
});

test('a pipe or a device is answered at once, the file service goes on, and the server ends on SIGTERM', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'vexorin-pipe-'));
  const server = await startServer();
  try {
    execFileSync('mkfifo', [join(dir, 'pipe.vx')]);
    symlinkSync('/dev/zero', join(dir, 'zero.vx'));
    writeFileSync(join(dir, 'a.vx'), 'a');
    const c = await connectRaw(server);
    const rows = [
      ['read_file_content', { path: join(dir, 'pipe.vx') }, false, '读取文件失败: not a regular file: a named pipe'],
      [
        'read_file_content',
        { path: join(dir, 'zero.vx') },
        false,
        '读取文件失败: not a regular file: a character device',
      ],
      ['scan_vexorin_sources', { path: dir }, true, [{ relative_path: 'a.vx', content: 'a' }]],
      ['write_file_content', { path: join(dir, 'b.vx'), content: 'saved' }, true, null],
    ];
    for (const [cmd, args, ok, answer] of rows) {
      const reply = await c.call(cmd, args);
      assert.deepEqual([reply.ok, ok ? reply.value : reply.error], [ok, answer], cmd);
    }
    c.close();
    assert.equal(readFileSync(join(dir, 'b.vx'), 'utf8'), 'saved');
  } finally {
    const ended = await server.stop('SIGTERM', 20000);
    rmSync(dir, { recursive: true, force: true });
    assert.deepEqual(ended, { code: 0, signal: null });
  }
});

test('a call that never ends holds up only its own service, and the server still ends on SIGTERM', async () => {
  // A remote that takes the connection and never answers: the push waits for good.
  const sockets = new Set();
  const silent = createServer((s) => sockets.add(s.on('error', () => {})));
  await new Promise((r) => silent.listen(0, '127.0.0.1', r));
  const repo = mkdtempSync(join(tmpdir(), 'vexorin-stuck-'));
  const git = (...args) => execFileSync('git', ['-C', repo, ...args], { stdio: 'ignore' });
  git('init', '-q', '-b', 'main');
  git('-c', 'user.name=t', '-c', 'user.email=t@e', 'commit', '-q', '--allow-empty', '-m', 'one');
  git('remote', 'add', 'origin', `http://127.0.0.1:${silent.address().port}/repo.git`);
  const server = await startServer();
  try {
    const c = await connectRaw(server);
    assert.equal((await c.call('plugin:event|listen', { event: 'terminal-output' })).ok, true);
    const terminal = await c.call('create_terminal', { cwd: repo });
    assert.equal(terminal.ok, true);
    c.sendText(JSON.stringify({ id: 1001, cmd: 'git_push', args: { path: repo, remote: 'origin', branch: 'main' } }));
    while (sockets.size === 0) await new Promise((r) => setTimeout(r, 20)); // the push has reached the remote
    c.sendText(JSON.stringify({ id: 1002, cmd: 'git_status', args: { path: repo } }));
    assert.equal((await c.call('greet', { name: 'x' })).value, GREETING);
    assert.equal((await c.call('read_directory', { path: repo })).ok, true);
    await c.call('write_terminal', { id: terminal.value.id, data: 'echo mark-$((6*7))\n' });
    let output = '';
    while (!output.includes('mark-42')) {
      const m = await c.next();
      assert.ok(!(m.type === 'text' && m.id >= 1001), 'a Git call answered while the push waits');
      if (m.type === 'text' && m.json.event === 'terminal-output') output += m.json.payload.data;
    }
    await c.call('close_terminal', { id: terminal.value.id });
    // Told to stop while the push still waits: the server ends without it.
    const ended = await server.stop('SIGTERM', 30000);
    assert.deepEqual(ended, { code: 0, signal: null });
    assert.match(server.stderr(), /ending with a call that did not finish/);
  } finally {
    await server.stop();
    for (const s of sockets) s.destroy();
    silent.close();
    rmSync(repo, { recursive: true, force: true });
  }
});

test('the next process clears what a server killed mid-revert left, and the edits are on disk', async () => {
  const repo = mkdtempSync(join(tmpdir(), 'vexorin-revert-kill-'));
  const git = (...args) => execFileSync('git', ['-C', repo, ...args], { encoding: 'utf8' });
  try {
    git('init', '-q', '-b', 'main');
    git('config', 'user.name', 't');
    git('config', 'user.email', 't@e');
    for (let i = 0; i < 400; i++) writeFileSync(join(repo, `f${i}.vx`), `v1 ${i}\n`);
    git('add', '-A');
    git('commit', '-q', '-m', 'one');
    for (let i = 0; i < 400; i += 2) writeFileSync(join(repo, `f${i}.vx`), `v2 ${i}\n`);
    git('commit', '-q', '-am', 'two');
    const reverted = git('rev-parse', 'HEAD').trim();
    const edited = (i) => `the user's edit ${i}\n`;
    let caught = false;
    for (let attempt = 0; attempt < 30 && !caught; attempt++) {
      for (let i = 1; i < 400; i += 2) writeFileSync(join(repo, `f${i}.vx`), edited(i));
      const server = await startServer();
      const c = await connectRaw(server);
      c.sendText(JSON.stringify({ id: 1, cmd: 'git_revert_commit', args: { path: repo, commitId: reverted } }));
      // Killed while the edits are in the stash: the record names the stash, the tree no longer has them.
      const record = join(repo, '.git', 'vexorin-revert.json');
      const deadline = Date.now() + 20000;
      while (Date.now() < deadline && !caught) {
        try {
          caught = JSON.parse(readFileSync(record, 'utf8')).stash !== '';
        } catch {}
        if (!caught) await new Promise((r) => setImmediate(r));
      }
      process.kill(server.pid, 'SIGKILL');
      await server.exited;
      c.close();
      await server.stop();
      if (!caught) {
        git('reset', '-q', '--hard', reverted); // the revert went through before the kill: try again
        git('stash', 'clear');
      }
    }
    assert.ok(caught, 'the revert was never caught with the edits stashed');
    const next = await startServer();
    try {
      const c = await connectRaw(next);
      assert.equal((await c.call('git_status', { path: repo })).ok, true);
      c.close();
    } finally {
      await next.stop();
    }
    for (let i = 1; i < 400; i += 2) assert.equal(readFileSync(join(repo, `f${i}.vx`), 'utf8'), edited(i), `f${i}.vx`);
    assert.equal(git('stash', 'list'), '');
    assert.equal(spawnSync('git', ['-C', repo, 'fsck', '--no-progress'], { encoding: 'utf8' }).status, 0);
    assert.ok(!existsSync(join(repo, '.git', 'index.lock')));
    assert.ok(!existsSync(join(repo, '.git', 'vexorin-revert.json')));
  } finally {
    rmSync(repo, { recursive: true, force: true });
  }
});

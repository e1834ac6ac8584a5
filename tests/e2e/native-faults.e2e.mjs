// The native side under faults and load, through browser mode as a faulty page or a crash would meet it: values
// nested without bound, paths holding a NUL byte, and a process killed in the middle of a save.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { connectRaw, startServer } from './harness.mjs';

const TOO_DEEP = 'invalid IPC call: JSON nested deeper than 1000 levels';
const GREETING = "Hello, x! You've been greeted from C++!";
const isTemp = (name) => /^\..+\.vexorin-tmp-\d+-[0-9a-f]{12}$/.test(name);

async function greets(server) {
  const c = await connectRaw(server);
  const answer = await c.call('greet', { name: 'x' });
  c.close();
  return answer.value;
}

describe('one server', () => {
  let server;
  let dir;
  before(async () => {
    server = await startServer();
    dir = mkdtempSync(join(tmpdir(), 'vexorin-faults-'));
  });
  after(async () => {
    await server.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  test('a call nested a million deep is answered or its connection closed, and the server stays up', async () => {
    const deep = '['.repeat(1e6) + ']'.repeat(1e6);
    const refused = (id) => ({ id, ok: false, error: TOO_DEEP });
    const cases = [
      { name: 'in args', text: `{"id":1,"cmd":"greet","args":{"name":${deep}}}`, answer: refused(1) },
      { name: 'in id', text: `{"id":${deep},"cmd":"greet","args":{"name":"x"}}`, closed: true },
      {
        name: "in a binary frame's header",
        binary: Buffer.concat([Buffer.from(`{"id":3,"cmd":"greet","more":${deep}}\n`), Buffer.from([0, 1])]),
        answer: refused(3),
      },
      {
        name: 'in a nested member of a real command',
        text: `{"id":4,"cmd":"plugin:event|emit","args":{"event":"e","payload":{"record":${deep}}}}`,
        answer: refused(4),
      },
    ];
    for (const c of cases) {
      const conn = await connectRaw(server);
      if (c.binary) conn.sendBinary(c.binary);
      else conn.sendText(c.text);
      const m = await conn.next(30000);
      if (c.closed) {
        assert.equal(m.type, 'close', c.name);
        assert.equal(m.code, 1002, c.name);
      } else {
        assert.deepEqual(m.json, c.answer, c.name);
        // The same connection goes on.
        assert.equal((await conn.call('greet', { name: 'x' })).value, GREETING, c.name);
      }
      conn.close();
      assert.equal(await greets(server), GREETING, c.name);
    }
  });

  test('a path holding a NUL byte is refused, never cut short at it', async () => {
    const refusal = (cmd, key, value) =>
      `invalid args \`${key}\` for command \`${cmd}\`: invalid value: string ${JSON.stringify(value)}, ` +
      'expected a path without NUL bytes';
    const rows = [
      ['read_file_content', { path: '/etc/hostname\0.vx' }, 'path'],
      ['write_file_content', { path: join(dir, 'x.txt\0.vx'), content: 'data' }, 'path'],
      ['rename_path', { oldPath: join(dir, 'a'), newPath: join(dir, 'x.txt\0') }, 'newPath'],
      ['build_code_index', { projectPath: dir + '\0/elsewhere' }, 'projectPath'],
      // Optional paths: none when absent, refused when they hold a NUL.
      ['git_diff', { path: dir, filePath: 'x.txt\0.vx' }, 'filePath'],
      ['create_terminal', { cwd: dir + '\0/sub' }, 'cwd'],
    ];
    const c = await connectRaw(server);
    for (const [cmd, args, key] of rows) {
      const answer = await c.call(cmd, args);
      assert.deepEqual([answer.ok, answer.error], [false, refusal(cmd, key, args[key])], cmd);
    }
    c.close();
    assert.deepEqual(readdirSync(dir), []);
  });
});

test('a server killed in the middle of a save leaves the file old or new, and the next save clears what was left', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'vexorin-killed-save-'));
  const file = join(dir, 'big.vx');
  const OLD = 'old content\n';
  const NEW = 'x'.repeat(64 * 1024 * 1024);
  writeFileSync(file, OLD);
  try {
    let left = null;
    for (let attempt = 0; attempt < 8 && !left; attempt++) {
      const server = await startServer();
      const c = await connectRaw(server);
      c.sendText(JSON.stringify({ id: 1, cmd: 'write_file_content', args: { path: file, content: NEW } }));
      // Killed as soon as the temporary file is there: the write is under way.
      const deadline = Date.now() + 20000;
      while (!left && Date.now() < deadline) {
        left = readdirSync(dir).find(isTemp) ?? null;
        if (!left) await new Promise((r) => setImmediate(r));
      }
      if (left) {
        process.kill(server.pid, 'SIGKILL');
        await server.exited; // reaped: its process id names no process any more
      }
      c.close();
      await server.stop();
      const size = statSync(file).size;
      assert.ok(size === OLD.length || size === NEW.length, `size ${size}`);
      if (size === OLD.length) assert.equal(readFileSync(file, 'utf8'), OLD);
      if (left && !readdirSync(dir).includes(left)) left = null; // renamed into place just before the kill
      if (!left) writeFileSync(file, OLD);
    }
    assert.ok(left, 'the write was never caught under way');

    // The next process's first save of the file removes what the killed one left beside it.
    const server = await startServer();
    try {
      const c = await connectRaw(server);
      assert.equal((await c.call('write_file_content', { path: file, content: 'saved again\n' })).ok, true);
      assert.deepEqual(readdirSync(dir), ['big.vx']);
      assert.equal(readFileSync(file, 'utf8'), 'saved again\n');
      c.close();
    } finally {
      await server.stop();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

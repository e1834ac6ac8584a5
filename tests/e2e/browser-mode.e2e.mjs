// Browser mode end to end: the real server, its bridge from a raw client and from the page in Chromium.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { DIST, connectRaw, launchBrowser, openProbePage, startServer, withSession } from './harness.mjs';
import { until } from './lib/wait.mjs';

const GREETING = "Hello, 岚枢! You've been greeted from C++!";
const GREET_42 = 'invalid args `name` for command `greet`: invalid type: integer `42`, expected a borrowed string';
const GREET_BYTES =
  'invalid args `name` for command `greet`: command greet expected a value for key name but the IPC call used a bytes payload';

// Processes whose parent is `pid`.
function childrenOf(pid) {
  try {
    return execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' })
      .trim()
      .split('\n')
      .filter(Boolean);
  } catch {
    return [];
  }
}

describe('the server', () => {
  let server;
  before(async () => (server = await startServer()));
  after(() => server.stop());

  test('refuses upgrades without the token, from a foreign Origin or for a foreign Host', async () => {
    const refused = [
      ['no subprotocol', { protocol: null }],
      ['a wrong token', { protocol: 'vexorin.' + '0'.repeat(32) }],
      ['a token one digit short', { protocol: `vexorin.${server.token.slice(0, -1)}` }],
      ['the bare token', { protocol: server.token }],
      ['a foreign Origin', { origin: 'http://evil.example' }],
      ['an Origin on another port', { origin: `http://127.0.0.1:${server.port + 1}` }],
      ['the null Origin', { origin: 'null' }],
      ['a foreign Host', { host: `evil.example:${server.port}` }],
      ['a Host on another port', { host: `127.0.0.1:${server.port + 1}` }],
    ];
    for (const [name, options] of refused) {
      const c = await connectRaw(server, options);
      assert.equal(c.status, 403, name);
    }
    const accepted = [
      ['the token and the page origin', {}],
      ['the token among other subprotocols', { protocol: `chat, vexorin.${server.token}` }],
      ['no Origin (not a browser page)', { origin: null }],
    ];
    for (const [name, options] of accepted) {
      const c = await connectRaw(server, options);
      assert.equal(c.status, 101, name);
      assert.equal(c.protocol, `vexorin.${server.token}`, name);
      assert.equal((await c.call('greet', { name: '岚枢' })).value, GREETING, name);
      c.close();
    }
  });

  test('serves the assets over HTTP, only for its own Host', async () => {
    const home = await fetch(server.origin + '/');
    assert.equal(home.status, 200);
    assert.equal(home.headers.get('content-type'), 'text/html; charset=utf-8');
    assert.deepEqual(Buffer.from(await home.arrayBuffer()), readFileSync(join(DIST, 'index.html')));
    const fallback = await fetch(server.origin + '/no/such/page?x=1');
    assert.equal(fallback.status, 200);
    assert.equal(fallback.headers.get('content-type'), 'text/html; charset=utf-8');
    const rebound = await new Promise((resolve, reject) => {
      import('node:http').then(({ request }) => {
        const req = request({ host: '127.0.0.1', port: server.port, path: '/', headers: { Host: 'rebind.example' } });
        req.on('response', (res) => (res.resume(), resolve(res.statusCode)));
        req.on('error', reject);
        req.end();
      });
    });
    assert.equal(rebound, 403);
  });

  test('answers calls in arrival order, with the exact reply frames', async () => {
    const c = await connectRaw(server);
    // Pipelined: all sent before the first answer is read.
    c.sendText(JSON.stringify({ id: 1, cmd: 'greet', args: { name: '岚枢' } }));
    c.sendText(JSON.stringify({ id: 2, cmd: 'greet', args: { name: 42 } }));
    c.sendText(JSON.stringify({ id: 3, cmd: 'Greet', args: {} }));
    c.sendText(JSON.stringify({ id: 4, cmd: 'plugin:window|set_size', args: {} }));
    c.sendText(JSON.stringify({ id: 5, cmd: 'plugin:opener|open_url', args: { url: 'file:///etc/passwd' } }));
    c.sendText(JSON.stringify({ id: 6, cmd: 'greet' }));
    const frames = [];
    for (let i = 0; i < 6; i++) frames.push((await c.next()).text);
    assert.deepEqual(frames, [
      `{"id":1,"ok":true,"value":${JSON.stringify(GREETING)}}`,
      `{"id":2,"ok":false,"error":${JSON.stringify(GREET_42)}}`,
      '{"id":3,"ok":false,"error":"Command Greet not found"}',
      '{"id":4,"ok":false,"error":"Command plugin:window|set_size not allowed by ACL"}',
      '{"id":5,"ok":false,"error":"Not allowed to open url file:///etc/passwd"}',
      '{"id":6,"ok":false,"error":"invalid args `name` for command `greet`: command greet missing required key name"}',
    ]);

    const many = 200;
    for (let id = 100; id < 100 + many; id++)
      c.sendText(JSON.stringify({ id, cmd: 'greet', args: { name: String(id) } }));
    for (let id = 100; id < 100 + many; id++) assert.equal((await c.next()).json.id, id);
    c.close();
  });

  test('a binary frame is a call with a bytes payload', async () => {
    const c = await connectRaw(server);
    c.sendBinary(Buffer.concat([Buffer.from('{"id":7,"cmd":"greet"}\n'), Buffer.from([0, 1, 2, 255])]));
    assert.deepEqual((await c.next()).json, { id: 7, ok: false, error: GREET_BYTES });
    // Without the header line there is no call to answer: the connection is closed as a protocol error.
    c.sendBinary(Buffer.from([1, 2, 3]));
    const closed = await c.next();
    assert.equal(closed.type, 'close');
    assert.equal(closed.code, 1002);
    c.close();
  });

  test('events from a worker thread arrive in order, only for listened names', async () => {
    const c = await connectRaw(server);
    const listened = await c.call('plugin:event|listen', { event: 'tick' });
    assert.equal(listened.ok, true);
    assert.deepEqual(await c.call('vexorin-test:emit_from_thread', { event: 'other', count: 5 }), {
      id: 2,
      ok: true,
      value: null,
    });
    await c.call('vexorin-test:emit_from_thread', { event: 'tick', count: 1000 });
    for (let i = 0; i < 1000; i++) {
      const m = await c.next();
      assert.equal(m.text, `{"event":"tick","payload":{"seq":${i}}}`);
    }
    await c.call('plugin:event|unlisten', { event: 'tick', eventId: listened.value });
    await c.call('vexorin-test:emit_from_thread', { event: 'tick', count: 3 });
    assert.equal((await c.call('greet', { name: 'x' })).ok, true); // a call after: no tick came before it
    c.close();
  });

  test('the folder picker answers later while other calls go on', async () => {
    const c = await connectRaw(server);
    c.sendText(JSON.stringify({ id: 1, cmd: 'pick_folder', args: {} }));
    assert.equal((await c.call('greet', { name: 'a' })).ok, true);
    let state;
    for (let i = 0; i < 50; i++) {
      state = (await c.call('vexorin-test:state')).value;
      if (state.pendingPickers === 1) break;
      await new Promise((r) => setTimeout(r, 20));
    }
    assert.equal(state.pendingPickers, 1);
    await c.call('vexorin-test:answer_folder', { path: '/home/u/项目' });
    const picked = await c.next();
    assert.deepEqual(picked.json, { id: 1, ok: true, value: '/home/u/项目' });
    c.close();
  });
});

describe('process', () => {
  for (const signal of ['SIGTERM', 'SIGINT']) {
    test(`exits 0 on ${signal} and leaves no process behind`, async () => {
      const server = await startServer();
      const c = await connectRaw(server);
      // A picker left waiting must not keep the process alive.
      c.sendText(JSON.stringify({ id: 1, cmd: 'pick_folder', args: {} }));
      await c.call('greet', { name: 'x' });
      const pid = server.pid;
      const { code, signal: killedBy } = await server.stop(signal, 5000);
      assert.equal(killedBy, null, 'ended by itself, not killed');
      assert.equal(code, 0);
      assert.deepEqual(childrenOf(pid), []);
      assert.throws(() => process.kill(pid, 0));
      c.close();
    });
  }
});

describe('the page in Chromium', () => {
  test('commands, errors, events, links and dialogs through host.ts', () =>
    withSession(async ({ server, page }) => {
      await openProbePage(page, server);
      assert.equal(await page.evaluate(() => window.host.hasHost()), true);
      assert.equal(await page.evaluate(() => window.host.invoke('greet', { name: '岚枢' })), GREETING);
      assert.equal(await page.evaluate(() => window.host.invoke('greet', { name: 42 }).catch((e) => e)), GREET_42);
      assert.equal(
        await page.evaluate(() => window.host.invoke('greet', new Uint8Array([1, 2])).catch((e) => e)),
        GREET_BYTES,
      );

      // An event pushed from a worker thread reaches the page's listener, in order.
      const seqs = await page.evaluate(async () => {
        const got = [];
        const done = new Promise((resolve) => {
          window.host.listen('tick', (p) => {
            got.push(p.seq);
            if (got.length === 100) resolve();
          });
        });
        await new Promise((r) => setTimeout(r, 0));
        await window.host.invoke('vexorin-test:emit_from_thread', { event: 'tick', count: 100 });
        await done;
        return got;
      });
      assert.deepEqual(seqs, [...Array(100).keys()]);

      // Window controls reach the stand-in window; toggling maximise sends the resize event.
      const maximized = await page.evaluate(async () => {
        let resized = 0;
        await window.host.appWindow.onResized(() => resized++);
        await window.host.appWindow.toggleMaximize();
        const now = await window.host.appWindow.isMaximized();
        await new Promise((r) => setTimeout(r, 100));
        return { now, resized };
      });
      assert.deepEqual(maximized, { now: true, resized: 1 });

      // Link routing: a "_blank" link and a Ctrl-click go to the opener; a plain click and a file: link do not.
      await page.click('#out');
      await page.click('#same', { modifiers: ['Control'] });
      await page.click('#file');
      const state = await page.evaluate(() => window.host.invoke('vexorin-test:state'));
      assert.deepEqual(state.opened, ['https://example.org/docs', 'https://example.org/same']);

      // alert returns at once; confirm returns a promise that the dialog's answer settles.
      const answer = await page.evaluate(async () => {
        const r = window.alert('注意');
        const p = window.confirm('继续？');
        const isPromise = p instanceof Promise;
        await window.host.invoke('vexorin-test:answer_confirm', { answer: true });
        return { r: r ?? null, isPromise, value: await p };
      });
      assert.deepEqual(answer, { r: null, isPromise: true, value: true });
      const dialogs = (await page.evaluate(() => window.host.invoke('vexorin-test:state'))).dialogs;
      assert.deepEqual(
        dialogs.map((d) => [d.type, d.message]),
        [
          ['message', '注意'],
          ['confirm', '继续？'],
        ],
      );
    }));

  test('the bridge connects again after its connection drops, listens again and sends nothing twice', () =>
    withSession(async ({ server, page }) => {
      // The page's connections pass through a route the test can cut, as a dropped connection would be.
      const routes = [];
      await page.routeWebSocket(/\/ipc$/, (ws) => {
        routes.push(ws);
        ws.connectToServer();
      });
      await openProbePage(page, server);
      await page.evaluate(async () => {
        window.ticks = [];
        await window.host.listen('e2e-tick', (p) => window.ticks.push(p.seq));
        window.picked = window.host.invoke('pick_folder').then(
          (v) => ['answered', v],
          (e) => ['refused', e],
        );
      });
      const control = await connectRaw(server);
      await until(async () => (await control.call('vexorin-test:state')).value.pendingPickers === 1, 'the picker');
      await routes[0].close({ code: 1001, reason: 'dropped' });

      // The call that was on its way is refused, never sent again; the page connects anew by itself.
      assert.deepEqual(await page.evaluate(() => window.picked), ['refused', 'IPC connection closed']);
      await until(() => routes.length === 2, 'a second connection');
      assert.equal(await page.evaluate(() => window.host.invoke('greet', { name: '岚枢' })), GREETING);
      assert.equal((await control.call('vexorin-test:state')).value.pendingPickers, 1);
      // Its subscriptions are made again on the new connection.
      await page.evaluate(() => window.host.invoke('vexorin-test:emit_from_thread', { event: 'e2e-tick', count: 3 }));
      await until(() => page.evaluate(() => window.ticks.length === 3), 'the events');
      assert.deepEqual(await page.evaluate(() => window.ticks), [0, 1, 2]);
      await control.call('vexorin-test:answer_folder', { path: null });
      control.close();
    }));

  test('the built page loads and starts against the real server', async () => {
    await withSession(async ({ server, page }) => {
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(server.url);
      assert.equal(await page.title(), '岚枢 VexOrinIDE');
      await page.waitForFunction(() => document.getElementById('root')?.childElementCount > 0, null, {
        timeout: 15000,
      });
      assert.deepEqual(errors, []);
    });
  });
});

test('a second browser profile cannot reuse the page without the token', async () => {
  const server = await startServer();
  const b = await launchBrowser();
  try {
    await b.page.goto(server.origin + '/');
    const result = await b.page.evaluate(
      (port) =>
        new Promise((resolve) => {
          const ws = new WebSocket(`ws://127.0.0.1:${port}/ipc`, ['vexorin.' + '1'.repeat(32)]);
          ws.onopen = () => resolve('open');
          ws.onerror = () => resolve('refused');
        }),
      server.port,
    );
    assert.equal(result, 'refused');
  } finally {
    await b.close();
    await server.stop();
  }
});

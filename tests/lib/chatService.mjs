// An OpenAI-compatible chat-completion service for tests, on 127.0.0.1 and a free port: it answers
// POST …/chat/completions with scripted replies, streamed as server-sent events the way such services stream
// them, and keeps a record of every request with its headers and body. It answers CORS as a hosted service
// does (any origin, a fixed list of allowed headers), so a page on another origin can call it.
//
//   const service = await startChatService();           // {url, requests, script(...), close()}
//   service.script({ text: ['你好', '，世界'] });        // the next request gets this reply
//   service.script({ toolCalls: [{ name: 'read_file', arguments: { path: 'a.txt' } }] });
//   service.script({ status: 401, error: { message: 'bad key', type: 'invalid_request_error' } });
//   service.script({ endless: true });                   // deltas every few ms until the client goes away
//   service.fallback = (request) => ({ text: ['…'] });    // replies once the script has run out
//
// It ends itself after `lifetimeMs` (120 s by default), so a test that forgets it never hangs the run.
import { createServer } from 'node:http';

export const ALLOWED_HEADERS = 'Authorization, Content-Type';

const sse = (value) => `data: ${typeof value === 'string' ? value : JSON.stringify(value)}\n\n`;

export async function startChatService({ lifetimeMs = 120_000, chunkDelayMs = 5 } = {}) {
  const requests = [];
  const queue = [];
  const waiters = [];
  const sockets = new Set();
  let served = 0;

  const service = {
    url: '',
    requests,
    fallback: () => ({ text: ['好的。'] }),
    // Queues replies for the next chat requests, in order.
    script(...replies) {
      queue.push(...replies);
      return service;
    },
    // The chat requests so far (no preflights).
    chatRequests: () => requests.filter((r) => r.method === 'POST'),
    // Resolves once `count` chat requests have arrived.
    waitForChatRequests(count, timeoutMs = 10_000) {
      if (service.chatRequests().length >= count) return Promise.resolve(service.chatRequests());
      return new Promise((resolve, reject) => {
        const timer = setTimeout(
          () => reject(new Error(`only ${service.chatRequests().length} of ${count} chat requests arrived`)),
          timeoutMs,
        );
        waiters.push({ count, resolve: (v) => (clearTimeout(timer), resolve(v)) });
      });
    },
    close,
  };

  const corsHeaders = { 'Access-Control-Allow-Origin': '*' };

  function record(req, body) {
    const entry = {
      method: req.method,
      path: req.url,
      headers: { ...req.headers },
      rawBody: body,
      body: null,
      // Set when the client went away before the reply ended (an aborted stream).
      closedEarly: false,
      finished: false,
    };
    try {
      entry.body = body ? JSON.parse(body) : null;
    } catch {
      entry.body = null;
    }
    requests.push(entry);
    return entry;
  }

  function notify() {
    const count = service.chatRequests().length;
    for (const w of [...waiters]) {
      if (count >= w.count) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(service.chatRequests());
      }
    }
  }

  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function stream(res, entry, reply) {
    const id = `chatcmpl-${++served}`;
    const model = entry.body?.model ?? 'unknown';
    const chunk = (delta, finishReason = null) => ({
      id,
      object: 'chat.completion.chunk',
      created: Math.floor(Date.now() / 1000),
      model,
      choices: [{ index: 0, delta, finish_reason: finishReason }],
    });
    res.writeHead(200, { ...corsHeaders, 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' });
    const send = async (value) => {
      if (res.destroyed) return false;
      res.write(sse(value));
      await wait(chunkDelayMs);
      return !res.destroyed;
    };
    await send(chunk({ role: 'assistant', content: '' }));
    if (reply.endless) {
      for (let n = 0; !res.destroyed; n++) await send(chunk({ content: `${n} ` }));
      return;
    }
    for (const piece of reply.text ?? []) if (!(await send(chunk({ content: piece })))) return;
    for (const [index, call] of (reply.toolCalls ?? []).entries()) {
      const args = typeof call.arguments === 'string' ? call.arguments : JSON.stringify(call.arguments ?? {});
      const callId = call.id ?? `call_${served}_${index}`;
      const head = { index, id: callId, type: 'function', function: { name: call.name, arguments: '' } };
      if (!(await send(chunk({ tool_calls: [head] })))) return;
      // The arguments arrive in two pieces, as services split them.
      const half = Math.ceil(args.length / 2);
      for (const piece of [args.slice(0, half), args.slice(half)])
        if (!(await send(chunk({ tool_calls: [{ index, function: { arguments: piece } }] })))) return;
    }
    const finish = reply.toolCalls?.length ? 'tool_calls' : 'stop';
    await send(chunk({}, finish));
    await send({
      ...chunk({}, null),
      choices: [],
      usage: { prompt_tokens: 10, completion_tokens: 5, total_tokens: 15 },
    });
    res.end(sse('[DONE]'));
    entry.finished = true;
  }

  const server = createServer((req, res) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (d) => (body += d));
    req.on('end', async () => {
      const entry = record(req, body);
      res.on('close', () => {
        if (!res.writableEnded) entry.closedEarly = true;
      });
      if (req.method === 'OPTIONS') {
        res.writeHead(204, {
          ...corsHeaders,
          'Access-Control-Allow-Methods': 'POST, OPTIONS',
          'Access-Control-Allow-Headers': ALLOWED_HEADERS,
          'Access-Control-Max-Age': '600',
        });
        res.end();
        return;
      }
      if (req.method !== 'POST' || !req.url.endsWith('/chat/completions')) {
        res.writeHead(404, { ...corsHeaders, 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ error: { message: `no route ${req.method} ${req.url}`, type: 'not_found' } }));
        return;
      }
      notify();
      const reply = queue.length ? queue.shift() : service.fallback(entry);
      if (reply.status && reply.status !== 200) {
        res.writeHead(reply.status, { ...corsHeaders, 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ error: reply.error ?? { message: `status ${reply.status}` } }));
        entry.finished = true;
        return;
      }
      await stream(res, entry, reply);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });

  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  service.url = `http://127.0.0.1:${server.address().port}/v1`;
  const lifetime = setTimeout(close, lifetimeMs);
  lifetime.unref();

  let closing = null;
  function close() {
    closing ??= new Promise((resolve) => {
      clearTimeout(lifetime);
      server.close(() => resolve());
      for (const socket of sockets) socket.destroy();
    });
    return closing;
  }
  return service;
}

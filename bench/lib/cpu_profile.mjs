// Where a page's main thread spends its time while a bench runs: Chromium's sampling profiler over the CDP
// session, summed by function (self time), the busiest first. For finding the costs behind a bench's figures.
export async function startCpuProfile(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('Profiler.enable');
  await session.send('Profiler.setSamplingInterval', { interval: 200 });
  await session.send('Performance.enable');
  const before = await metrics(session);
  await session.send('Profiler.start');
  // Answers the busiest functions, the counters, and the profile itself for a closer look (topFunctions).
  return async function stop(top = 15) {
    const { profile } = await session.send('Profiler.stop');
    const after = await metrics(session);
    await session.detach();
    const spent = Object.fromEntries(Object.keys(after).map((k) => [k, after[k] - (before[k] ?? 0)]));
    return { ...topFunctions(profile, top), spent, profile };
  };
}

// Records the browser's trace of the given categories from now until the answered function is called, which
// answers the trace's events.
async function startTrace(page, categories) {
  const session = await page.context().newCDPSession(page);
  const events = [];
  session.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  await session.send('Tracing.start', {
    traceConfig: { includedCategories: [...categories, '__metadata'] },
    transferMode: 'ReportEvents',
  });
  return async function stop() {
    const complete = new Promise((resolve) => session.once('Tracing.tracingComplete', resolve));
    await session.send('Tracing.end');
    await complete;
    await session.detach();
    return events;
  };
}

// The page's main thread from now until the answered function is called, which answers the time of its tasks
// in ms, their count and the longest: the browser's trace of top-level tasks, on the busiest renderer's main thread (the
// renderer's counters would add its workers' tasks).
export async function startTaskTrace(page) {
  const stopTrace = await startTrace(page, ['toplevel']);
  return async function stop() {
    const events = await stopTrace();
    const mains = new Set(
      events
        .filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
        .map((e) => `${e.pid}:${e.tid}`),
    );
    // Tasks nest (a task that runs a nested loop holds the tasks that loop runs): the union of their spans.
    const byThread = new Map();
    for (const e of events) {
      const thread = `${e.pid}:${e.tid}`;
      if (e.ph !== 'X' || e.name !== 'ThreadControllerImpl::RunTask' || !mains.has(thread)) continue;
      if (!byThread.has(thread)) byThread.set(thread, []);
      byThread.get(thread).push([e.ts, e.ts + e.dur]);
    }
    const sums = [...byThread.values()].map((spans) => {
      spans.sort((a, b) => a[0] - b[0]);
      const sum = { ms: 0, tasks: 0, longest: 0 };
      let end = -Infinity;
      for (const [from, to] of spans) {
        if (from >= end) {
          sum.tasks++;
          sum.longest = Math.max(sum.longest, (to - from) / 1000);
          sum.ms += (to - from) / 1000;
          end = to;
        } else if (to > end) {
          sum.ms += (to - end) / 1000;
          end = to;
        }
      }
      return sum;
    });
    return sums.sort((a, b) => b.ms - a.ms)[0] ?? { ms: 0, tasks: 0, longest: 0 };
  };
}

// The renderer's own counters (style recalculations, layouts, script and task time), in ms where they are times.
const METRICS = [
  'RecalcStyleCount',
  'RecalcStyleDuration',
  'LayoutCount',
  'LayoutDuration',
  'ScriptDuration',
  'TaskDuration',
];
async function metrics(session) {
  const { metrics: list } = await session.send('Performance.getMetrics');
  const pick = list.filter((m) => METRICS.includes(m.name));
  return Object.fromEntries(pick.map((m) => [m.name, m.name.endsWith('Duration') ? m.value * 1000 : m.value]));
}

// Self time per function (name and file), from the samples' time deltas; idle and the program's own root left out.
// With `under`, only the samples taken inside a function of that name (a named wrapper around the work looked at).
export function topFunctions(profile, top, under) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parents = new Map(profile.nodes.flatMap((n) => (n.children ?? []).map((c) => [c, n.id])));
  const inside = (id) => {
    for (let at = id; at !== undefined; at = parents.get(at))
      if (byId.get(at).callFrame.functionName === under) return true;
    return false;
  };
  const self = new Map();
  let busy = 0;
  profile.samples.forEach((id, i) => {
    if (under && !inside(id)) return;
    const { functionName, url, lineNumber, columnNumber } = byId.get(id).callFrame;
    if (functionName === '(idle)' || functionName === '(program)') return;
    const file = url.split('/').pop().split('?')[0];
    const key = `${functionName || '(anonymous)'} ${file}:${lineNumber + 1}:${columnNumber + 1}`;
    const dt = (profile.timeDeltas[i] ?? 0) / 1000;
    busy += dt;
    self.set(key, (self.get(key) ?? 0) + dt);
  });
  const rows = [...self].sort((a, b) => b[1] - a[1]).slice(0, top);
  return { busy, rows };
}

export function printCpuProfile(title, { busy, rows, spent }) {
  console.log(`${title}: ${busy.toFixed(0)} ms busy on the main thread`);
  if (spent)
    console.log(
      `  tasks ${spent.TaskDuration.toFixed(0)} ms, script ${spent.ScriptDuration.toFixed(0)} ms, style ${spent.RecalcStyleDuration.toFixed(0)} ms in ${spent.RecalcStyleCount} recalculations, layout ${spent.LayoutDuration.toFixed(0)} ms in ${spent.LayoutCount}`,
    );
  console.log('  self time by function:');
  for (const [name, t] of rows) console.log(`  ${t.toFixed(1).padStart(8)} ms  ${name}`);
}

// The renderer main thread's own time by trace event (self time: each event less the events it holds), from now
// until the answered function is called, which answers { ms, byEvent: [[name, ms], …] } busiest first, and each
// event's count by name (`counts`): where a frame's time goes beyond script (style, layout, paint, layerization …).
export async function startTimelineTrace(page) {
  const stopTrace = await startTrace(page, ['toplevel', 'devtools.timeline', 'blink', 'cc']);
  // The trace holds every renderer: the page's main thread is the one that logs this mark.
  const mark = `traced-page-${Math.random()}`;
  await page.evaluate((m) => console.timeStamp(m), mark);
  return async function stop() {
    const events = await stopTrace();
    const mains = new Set(
      events.filter((e) => e.name === 'TimeStamp' && e.args?.data?.message === mark).map((e) => `${e.pid}:${e.tid}`),
    );
    const byThread = new Map();
    for (const e of events) {
      const thread = `${e.pid}:${e.tid}`;
      if (e.ph !== 'X' || !mains.has(thread) || !(e.dur >= 0)) continue;
      if (!byThread.has(thread)) byThread.set(thread, []);
      byThread.get(thread).push(e);
    }
    const busiest = (list) => {
      const self = new Map();
      const counts = new Map();
      let total = 0;
      list.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
      const open = [];
      for (const e of list) {
        while (open.length && open.at(-1).end <= e.ts) open.pop();
        const parent = open.at(-1);
        if (parent) self.set(parent.name, self.get(parent.name) - e.dur / 1000);
        else total += e.dur / 1000;
        self.set(e.name, (self.get(e.name) ?? 0) + e.dur / 1000);
        counts.set(e.name, (counts.get(e.name) ?? 0) + 1);
        open.push({ name: e.name, end: e.ts + e.dur });
      }
      return { ms: total, byEvent: [...self].sort((a, b) => b[1] - a[1]), counts };
    };
    return (
      [...byThread.values()].map(busiest).sort((a, b) => b.ms - a.ms)[0] ?? { ms: 0, byEvent: [], counts: new Map() }
    );
  };
}

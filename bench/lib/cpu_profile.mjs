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

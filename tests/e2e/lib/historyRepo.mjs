// Generates a repository with a long history through `git fast-import`: a main line where, unless `topics` is
// false, every tenth commit merges a two-commit topic branch that forked three commits earlier, with a tag every
// 500 commits. Commit times rise one minute a commit from `start`, so the walk order is the same on every run.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';

export const HISTORY_START = 1_700_000_000;

export function makeHistoryRepo(dir, commits, { env = process.env, topics = true } = {}) {
  const git = (...args) => execFileSync('git', args, { cwd: dir, env, encoding: 'utf8', maxBuffer: 1 << 26 });
  mkdirSync(dir, { recursive: true });
  git('init', '-q', '-b', 'main');
  const parts = [];
  let mark = 0;
  let time = HISTORY_START;
  const commit = (ref, message, from, merge, file) => {
    mark += 1;
    time += 60;
    const who = `作者${mark % 7} <a${mark % 7}@example.org> ${time} +0800`;
    const msg = Buffer.from(message);
    const body = Buffer.from(`第 ${mark} 次修改\n`);
    parts.push(`commit ${ref}\nmark :${mark}\nauthor ${who}\ncommitter ${who}\ndata ${msg.length}\n${message}\n`);
    if (from) parts.push(`from :${from}\n`);
    if (merge) parts.push(`merge :${merge}\n`);
    parts.push(`M 100644 inline ${file}\ndata ${body.length}\n${body}\n`);
    return mark;
  };
  let made = 0;
  let topic = 0;
  let mainTip = null;
  let forkPoint = null;
  while (made < commits) {
    if (topics && made % 10 === 0 && forkPoint && made + 3 <= commits) {
      topic += 1;
      const ref = `refs/heads/topic-${topic}`;
      const t1 = commit(ref, `专题 ${topic} 第一步`, forkPoint, null, `topic/${topic % 20}.vx`);
      const t2 = commit(ref, `专题 ${topic} 第二步`, t1, null, `topic/${topic % 20}.vx`);
      mainTip = commit('refs/heads/main', `合并专题 ${topic}`, mainTip, t2, `main/${made % 50}.vx`);
      made += 3;
    } else {
      mainTip = commit('refs/heads/main', `提交 ${made}`, mainTip, null, `main/${made % 50}.vx`);
      made += 1;
    }
    if (made % 10 === 7) forkPoint = mainTip;
    if (topics && made % 500 === 0) parts.push(`reset refs/tags/v${made / 500}\nfrom :${mainTip}\n\n`);
  }
  // fast-import grows and trims its heap for every object; a large pad keeps it from asking the kernel each
  // time, which on a sandboxed kernel turns minutes into seconds.
  const padded = { ...env, MALLOC_TOP_PAD_: String(1 << 28), MALLOC_TRIM_THRESHOLD_: String(1 << 28) };
  execFileSync('git', ['fast-import', '--quiet'], { cwd: dir, env: padded, input: parts.join(''), maxBuffer: 1 << 26 });
  // A clone keeps its references packed; fast-import leaves one file per branch.
  git('pack-refs', '--all');
  git('checkout', '-q', 'main');
  return { commits: mark, lastTime: time };
}

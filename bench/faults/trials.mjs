// Fault trials: the IDE's native side (browser mode) killed with SIGKILL at a random point of an operation on a
// generated repository, then started again for the next operation. After each kill:
//   - the files the operation writes are old or new, never cut short (saves, folder copies, the code index; the
//     files of a checkout, a revert or a reset once the next Git command has finished or taken back the operation);
//   - `git fsck` is clean and `git status` works;
//   - after the next operation of a new process, no lock file, temporary file, status copy, revert record or mark
//     of a dead process is left;
//   - the user's uncommitted edits are on disk after an interrupted revert, and the stash list holds the user's own
//     stash only, refs/stash naming it.
//
//   node bench/faults/trials.mjs [TRIALS_PER_OPERATION] [OPERATION...]     (prints the table; exit 1 on a fault)
//
// `runTrials` is what tests/e2e/fault-trials.e2e.mjs runs with a small count.
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { connectRaw, startServer } from '../../tests/e2e/harness.mjs';

const FILES = 1200; // tracked files of the generated repository
const EDITS = 100; // the user's uncommitted edits before a revert
const USER_STASHED = 2; // the file of the user's own stash, made before those edits (neither reverted nor edited)
const SAVED = 24 * 1024 * 1024; // bytes of the file a save writes

function git(dir, args, options = {}) {
  return execFileSync('git', args, { cwd: dir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], ...options });
}

function gitOk(dir, args) {
  try {
    git(dir, args);
    return true;
  } catch {
    return false;
  }
}

const fileName = (i) => `src/m${Math.floor(i / 100)}/f${i}.vx`;
const content = (i, version) => `类 F${i}\n// ${version}\n${'内容 '.repeat(20 + (i % 40))}\n`;

// The repository every trial starts from: FILES files on "main" in three commits, the last of which changes every
// third file (the commit a revert takes back), a branch "other" that changes every other file, a big file to save.
function makeTemplate(root) {
  const dir = join(root, 'template');
  mkdirSync(dir, { recursive: true });
  git(dir, ['init', '-q', '-b', 'main']);
  git(dir, ['config', 'user.name', 'Trials']);
  git(dir, ['config', 'user.email', 'trials@example.com']);
  git(dir, ['config', 'commit.gpgsign', 'false']);
  for (let i = 0; i < FILES; i++) {
    mkdirSync(join(dir, fileName(i), '..'), { recursive: true });
    writeFileSync(join(dir, fileName(i)), content(i, 'v1'));
  }
  writeFileSync(join(dir, 'big.vx'), 'old\n');
  git(dir, ['add', '-A']);
  git(dir, ['commit', '-q', '-m', 'first']);
  for (let i = 0; i < FILES; i += 5) writeFileSync(join(dir, fileName(i)), content(i, 'v2'));
  git(dir, ['commit', '-q', '-am', 'second']);
  for (let i = 0; i < FILES; i += 3) writeFileSync(join(dir, fileName(i)), content(i, 'v3'));
  git(dir, ['commit', '-q', '-am', 'third']);
  git(dir, ['branch', 'other']);
  git(dir, ['checkout', '-q', 'other']);
  for (let i = 1; i < FILES; i += 2) writeFileSync(join(dir, fileName(i)), content(i, 'other'));
  git(dir, ['commit', '-q', '-am', 'other side']);
  git(dir, ['checkout', '-q', 'main']);
  return dir;
}

// Every tracked file of a commit: path → content (read in one `git cat-file --batch`, not a process a file).
function filesAt(dir, rev) {
  const entries = git(dir, ['ls-tree', '-r', '-z', rev])
    .split('\0')
    .filter(Boolean)
    .map((line) => {
      const [meta, path] = line.split('\t');
      return { id: meta.split(' ')[2], path };
    });
  const batch = execFileSync('git', ['cat-file', '--batch'], {
    cwd: dir,
    input: entries.map((e) => e.id).join('\n') + '\n',
    maxBuffer: 1 << 30,
  });
  const out = new Map();
  let at = 0;
  for (const { path } of entries) {
    const headerEnd = batch.indexOf(10, at);
    const size = Number(batch.toString('latin1', at, headerEnd).split(' ')[2]);
    out.set(path, batch.toString('utf8', headerEnd + 1, headerEnd + 1 + size));
    at = headerEnd + 1 + size + 1; // the content, then a newline
  }
  return out;
}

function read(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
}

// The temporary file a writer makes beside its target before the rename.
const WRITER_TEMP = /\.vexorin-tmp-\d+-[0-9a-f]{12}$/;

// Leftovers that no process should leave for long: what a writer killed on the way would.
function leftovers(dir) {
  const found = [];
  const walk = (folder) => {
    for (const e of readdirSync(folder, { withFileTypes: true })) {
      const full = join(folder, e.name);
      if (e.isDirectory() && e.name !== 'objects') walk(full);
      else if (
        e.name.endsWith('.lock') ||
        WRITER_TEMP.test(e.name) ||
        e.name.startsWith('index.vx-refresh-') ||
        e.name === 'vexorin-revert.json' ||
        e.name.startsWith('vexorin-git-')
      )
        found.push(relative(dir, full));
    }
  };
  walk(dir);
  return found;
}

function fsckClean(dir) {
  try {
    const out = execFileSync('git', ['fsck', '--no-progress', '--no-dangling'], {
      cwd: dir,
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    return !/error|missing|broken|corrupt/i.test(out);
  } catch {
    return false;
  }
}

// One operation: `prepare` sets the repository up before the process starts, `call` is the command that gets
// killed, and `check` judges the state after the kill ("old or new", the user's edits …); `next` is the next
// operation, after which nothing may be left over. The library writes the files of a checkout, a revert or a reset
// in place, and the next Git command finishes or takes back what a kill cut short: their files are judged after
// it (`settledByNext`).
function operations(template, before, afterThird, other) {
  const edited = (i) => content(i, 'user edit');
  const editIndex = (k) => 3 * k + 1; // never a file the reverted commit changes
  let resetFiles; // read once, when a reset is first judged
  const resetTarget = () => (resetFiles ??= filesAt(template, 'HEAD~2'));
  const oldOrNewFiles = (dir, oldFiles, newFiles) => {
    const paths = new Set([...oldFiles.keys(), ...newFiles.keys()]);
    return [...paths].every((p) => {
      const now = read(join(dir, p));
      const ok = now === (oldFiles.get(p) ?? null) || now === (newFiles.get(p) ?? null);
      if (!ok && process.env.VX_TRIALS_DEBUG)
        console.log('neither old nor new:', p, JSON.stringify(now?.slice(0, 40)), now?.length);
      return ok;
    });
  };
  return {
    save: {
      call: (dir) => ['write_file_content', { path: join(dir, 'big.vx'), content: 'n'.repeat(SAVED) }],
      check: (dir) => {
        const now = read(join(dir, 'big.vx'));
        return { 'old or new': now === 'old\n' || now?.length === SAVED };
      },
      next: (dir) => ['write_file_content', { path: join(dir, 'big.vx'), content: 'again\n' }],
    },
    'folder copy': {
      call: (dir) => ['copy_path', { src: join(dir, 'src'), dest: join(dir, 'copy') }],
      check: (dir) => {
        const copied = existsSync(join(dir, 'copy')) ? readdirSync(join(dir, 'copy'), { recursive: true }) : [];
        return {
          // A killed writer's temporary file is no file of the copy; "nothing left" judges it after the next copy.
          'old or new': copied.every((rel) => {
            if (WRITER_TEMP.test(rel)) return true;
            const now = read(join(dir, 'copy', rel));
            return now === null || now === read(join(dir, 'src', rel)); // a folder reads as null
          }),
        };
      },
      next: (dir) => ['copy_path', { src: join(dir, 'src'), dest: join(dir, 'copy') }],
    },
    'index build': {
      call: (dir) => ['build_code_index', { projectPath: dir }],
      check: (dir, data) => {
        const index = findIndex(data);
        let ok = true;
        if (index) {
          try {
            JSON.parse(readFileSync(index, 'utf8'));
          } catch {
            ok = false;
          }
        }
        return { 'old or new': ok };
      },
      next: (dir) => ['build_code_index', { projectPath: dir }],
      leftoversIn: (dir, data) => (existsSync(join(data, 'VexOrinIDE')) ? leftovers(join(data, 'VexOrinIDE')) : []),
    },
    commit: {
      prepare: (dir) => {
        for (let i = 0; i < FILES; i += 2) writeFileSync(join(dir, fileName(i)), edited(i));
        git(dir, ['add', '-A']);
      },
      call: (dir) => ['git_commit', { path: dir, message: 'a commit' }],
      check: () => ({}),
      next: (dir) => ['git_status', { path: dir }],
    },
    'stage-all': {
      prepare: (dir) => {
        for (let i = 0; i < FILES; i += 2) writeFileSync(join(dir, fileName(i)), edited(i));
        for (let i = 0; i < 200; i++) writeFileSync(join(dir, `new${i}.vx`), `新 ${i}\n`);
      },
      call: (dir) => ['git_stage_all', { path: dir }],
      check: () => ({}),
      next: (dir) => ['git_status', { path: dir }],
    },
    checkout: {
      call: (dir) => ['git_checkout_branch', { path: dir, branchName: 'other' }],
      check: (dir) => ({ 'old or new': oldOrNewFiles(dir, afterThird, other) }),
      settledByNext: true,
      next: (dir) => ['git_status', { path: dir }],
    },
    revert: {
      prepare: (dir) => {
        writeFileSync(join(dir, fileName(USER_STASHED)), 'stashed by the user\n');
        git(dir, ['stash', 'push', '-q', '-m', 'mine']);
        for (let k = 0; k < EDITS; k++) writeFileSync(join(dir, fileName(editIndex(k))), edited(editIndex(k)));
      },
      call: (dir) => ['git_revert_commit', { path: dir, commitId: git(dir, ['rev-parse', 'HEAD']).trim() }],
      check: (dir) => {
        const reverted = [...afterThird.keys()].filter((p) => afterThird.get(p) !== before.get(p));
        const pick = (files) => new Map(reverted.map((p) => [p, files.get(p)]));
        return { 'old or new': oldOrNewFiles(dir, pick(afterThird), pick(before)) };
      },
      settledByNext: true,
      next: (dir) => ['git_status', { path: dir }],
      after: (dir) => ({
        'edits on disk': [...Array(EDITS).keys()].every(
          (k) => read(join(dir, fileName(editIndex(k)))) === edited(editIndex(k)),
        ),
        'stash kept':
          git(dir, ['stash', 'list', '--format=%s']) === 'On main: mine\n' &&
          git(dir, ['rev-parse', 'refs/stash']) === git(dir, ['rev-parse', 'stash@{0}']) &&
          git(dir, ['show', `stash@{0}:${fileName(USER_STASHED)}`]) === 'stashed by the user\n',
      }),
    },
    reset: {
      call: (dir) => [
        'git_reset_to_commit',
        { path: dir, commitId: git(dir, ['rev-parse', 'HEAD~2']).trim(), mode: 'hard' },
      ],
      check: (dir) => ({ 'old or new': oldOrNewFiles(dir, afterThird, resetTarget()) }),
      settledByNext: true,
      next: (dir) => ['git_status', { path: dir }],
    },
  };
}

function findIndex(data) {
  const root = join(data, 'VexOrinIDE', 'code_index');
  if (!existsSync(root)) return null;
  for (const d of readdirSync(root)) if (existsSync(join(root, d, 'index.json'))) return join(root, d, 'index.json');
  return null;
}

// How long the operation takes when nothing kills it: the range the kills are spread over.
async function timeOf(op, template, scratch) {
  const dir = join(scratch, 'timing');
  rmSync(dir, { recursive: true, force: true });
  cpSync(template, dir, { recursive: true });
  op.prepare?.(dir);
  const server = await startServer({ env: { XDG_DATA_HOME: join(scratch, 'timing-data') } });
  try {
    const c = await connectRaw(server);
    const [cmd, args] = op.call(dir);
    const started = performance.now();
    const answer = await c.call(cmd, args);
    const took = performance.now() - started;
    c.close();
    if (!answer.ok) throw new Error(`${cmd} failed when nothing killed it: ${answer.error}`);
    return took;
  } finally {
    await server.stop();
  }
}

async function trial(op, template, scratch, n, window) {
  const dir = join(scratch, `trial-${n}`);
  const data = join(scratch, `data-${n}`);
  rmSync(dir, { recursive: true, force: true });
  cpSync(template, dir, { recursive: true });
  mkdirSync(data, { recursive: true });
  op.prepare?.(dir);
  if (op.call(dir)[0] === 'build_code_index') {
    // An index from an earlier build, so that "old" exists.
    const s = await startServer({ env: { XDG_DATA_HOME: data } });
    const c = await connectRaw(s);
    await c.call('build_code_index', { projectPath: dir });
    c.close();
    await s.stop();
  }
  const server = await startServer({ env: { XDG_DATA_HOME: data } });
  const c = await connectRaw(server);
  const [cmd, args] = op.call(dir);
  const delay = Math.random() * window;
  c.sendText(JSON.stringify({ id: 1, cmd, args }));
  const answered = c.next(window * 4 + 30000).then((m) => m.type === 'text' && m.json.id === 1);
  await new Promise((r) => setTimeout(r, delay));
  const killedBeforeAnswer = !(await Promise.race([answered, new Promise((r) => setImmediate(() => r(false)))]));
  process.kill(server.pid, 'SIGKILL');
  await server.exited;
  c.close();
  await server.stop();

  const result = { 'cut short': killedBeforeAnswer, ...(op.settledByNext ? {} : op.check(dir, data)) };
  result['fsck clean'] = fsckClean(dir);
  result['status works'] = gitOk(dir, ['status', '--porcelain']);

  const next = await startServer({ env: { XDG_DATA_HOME: data } });
  try {
    const c2 = await connectRaw(next);
    const [ncmd, nargs] = op.next(dir);
    const answer = await c2.call(ncmd, nargs);
    result['next works'] = answer.ok === true;
    c2.close();
  } finally {
    await next.stop();
  }
  if (op.settledByNext) Object.assign(result, op.check(dir, data));
  const left = [...leftovers(dir), ...(op.leftoversIn?.(dir, data) ?? [])];
  result['nothing left'] = left.length === 0;
  if (left.length) result.left = left;
  Object.assign(result, op.after?.(dir) ?? {});
  rmSync(dir, { recursive: true, force: true });
  rmSync(data, { recursive: true, force: true });
  return result;
}

// Runs `count` trials of each operation; answers the table's rows and whether every check held.
export async function runTrials({ count = 2, only = [], log = console.log } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), 'vexorin-fault-trials-'));
  try {
    const template = makeTemplate(scratch);
    const ops = operations(
      template,
      filesAt(template, 'HEAD~1'),
      filesAt(template, 'HEAD'),
      filesAt(template, 'other'),
    );
    const rows = [];
    let faults = [];
    for (const [name, op] of Object.entries(ops)) {
      if (only.length && !only.includes(name)) continue;
      const window = (await timeOf(op, template, scratch)) * 1.3 + 5;
      const tally = { trials: 0, 'cut short': 0 };
      for (let n = 0; n < count; n++) {
        const r = await trial(op, template, scratch, n, window);
        tally.trials++;
        for (const [k, v] of Object.entries(r)) {
          if (k === 'left') continue;
          if (k === 'cut short') {
            tally[k] += v ? 1 : 0;
            continue;
          }
          tally[k] = (tally[k] ?? 0) + (v ? 1 : 0);
          if (!v) faults.push(`${name}, trial ${n}: ${k}${r.left ? ' (' + r.left.slice(0, 5).join(', ') + ')' : ''}`);
        }
      }
      rows.push({ operation: name, ms: Math.round(window), ...tally });
    }
    const columns = [...new Set(rows.flatMap((r) => Object.keys(r)))];
    log(columns.join(' | '));
    for (const r of rows) log(columns.map((c) => (c in r ? String(r[c]) : '')).join(' | '));
    for (const f of faults) log('FAULT ' + f);
    return { rows, faults };
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const count = Number(process.argv[2] ?? 20);
  const { faults } = await runTrials({ count, only: process.argv.slice(3) });
  process.exit(faults.length ? 1 : 0);
}

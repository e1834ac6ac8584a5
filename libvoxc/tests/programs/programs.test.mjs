// Every program of this folder, compiled by build/voxc for the web (run by node), for C++ (g++ under the
// address and undefined-behaviour sanitizers) and for Android (javac against the Android stand-ins, run by
// java), must print the lines of its .expected file: one program, three platforms, the same output. The web
// runs at every optimise level and under pinyin names too, C++ at level 3 for the programs that exercise the
// optimiser. The table of results is printed at the end.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { test } from 'node:test';

const HERE = import.meta.dirname;
const ROOT = join(HERE, '..', '..', '..');
const VOXC = join(ROOT, 'build', 'voxc');
const LAUNCH = join(HERE, 'launch');
const FIXTURES = join(ROOT, 'libvoxc', 'tests', 'fixtures');

// The standard library each target's programs are built with, the folder it takes in the project, and the
// launcher that calls 程序.运行 from the target's entry class.
const TARGETS = {
  web: {
    platform: 'html',
    library: join(ROOT, 'tests', 'fixtures', '基本库'),
    folder: '基本库',
    launcher: '启动页.vx',
  },
  cxx: { platform: 'linux', library: join(FIXTURES, 'cxx', '基本库'), folder: '基本库', launcher: '启动类.vx' },
  java: {
    platform: 'android',
    library: join(FIXTURES, 'android', '安卓基本库'),
    folder: '安卓基本库',
    launcher: '启动窗口.vx',
  },
};

// The columns of the table: a target at an optimise level under a naming scheme. `only` limits a column to
// some programs.
const OPTIMISED = new Set([
  '常量折叠',
  '优化内联',
  '编译时求值',
  '编译时溢出',
  '除以零',
  '计次循环',
  '整数边界',
  '长整数',
]);
const COLUMNS = [
  { name: 'web O0', target: 'web', level: 0, names: 'original' },
  { name: 'web O1', target: 'web', level: 1, names: 'original' },
  { name: 'web O2', target: 'web', level: 2, names: 'original' },
  { name: 'web O3', target: 'web', level: 3, names: 'original' },
  { name: 'web 拼音', target: 'web', level: 1, names: 'pinyin' },
  { name: 'C++ O1', target: 'cxx', level: 1, names: 'original' },
  { name: 'C++ O3', target: 'cxx', level: 3, names: 'original', only: OPTIMISED },
  { name: 'Java O1', target: 'java', level: 1, names: 'original' },
];

// Where a program still differs: program → column names. A marked cell must still differ (a mark that no
// longer holds fails the test, so that it is removed). The table shows "ok", "FAIL", "known" (marked and
// still different) and "FIXED" (marked but right now).
const WEB = COLUMNS.filter((c) => c.target === 'web').map((c) => c.name);
const KNOWN = new Map([
  // A Java char is one UTF-16 unit: the build reports a character beyond the first plane.
  ['扩展平面字符', ['Java O1']],
]);

// VX_PROGRAMS=a,b runs only those programs; VX_PROGRAMS_KEEP=1 keeps the build folders and names them.
const CHOSEN = process.env.VX_PROGRAMS?.split(',');
const PROGRAMS = readdirSync(HERE)
  .filter((name) => name.endsWith('.vx'))
  .map((name) => basename(name, '.vx'))
  .filter((name) => !CHOSEN || CHOSEN.includes(name))
  .sort();

const JOBS = Math.max(2, availableParallelism());
const SANITIZE = ['-fsanitize=address,undefined', '-fno-sanitize-recover=all'];

// Runs a program, answering its status and both streams; never throws.
function run(file, args, options = {}) {
  return new Promise((resolve) => {
    execFile(file, args, { maxBuffer: 64 << 20, timeout: 120_000, ...options }, (error, stdout, stderr) => {
      const status = error ? (typeof error.code === 'number' ? error.code : error.signal || 'failed') : 0;
      resolve({ status, stdout: String(stdout), stderr: String(stderr) });
    });
  });
}

// Runs `work` over the items, at most JOBS at a time.
async function pool(items, work) {
  let next = 0;
  const workers = Array.from({ length: Math.min(JOBS, items.length) }, async () => {
    while (next < items.length) {
      const item = items[next++];
      await work(item);
    }
  });
  await Promise.all(workers);
}

// A cell of the table: a program under a column, its build folder and what happened to it.
class Cell {
  constructor(work, program, column) {
    this.program = program;
    this.column = column;
    this.folder = join(work, column.name.replace(/\W+/gu, '_'), program);
    this.failure = null; // the stage that failed and its output
    this.output = null; // what the program printed
  }
  fail(stage, text) {
    // The start of what went wrong is enough to tell why; the build folder keeps the rest (VX_PROGRAMS_KEEP).
    const lines = text
      .trim()
      .split('\n')
      .filter((line) => !line.startsWith('Trace: '));
    const shown = lines.length > 20 ? [...lines.slice(0, 20), `… ${lines.length - 20} more lines`] : lines;
    this.failure ??= `${stage}:\n${shown.join('\n')}`;
  }
  get out() {
    return join(this.folder, 'out', 'src');
  }
}

// Builds the program for the column's target with the launcher beside it.
async function compileProgram(cell) {
  const target = TARGETS[cell.column.target];
  cpSync(target.library, join(cell.folder, target.folder), { recursive: true });
  cpSync(join(HERE, `${cell.program}.vx`), join(cell.folder, 'src', `${cell.program}.vx`));
  cpSync(join(LAUNCH, target.launcher), join(cell.folder, 'src', target.launcher));
  const built = await run(VOXC, [
    '--platform',
    target.platform,
    '--output',
    join(cell.folder, 'out'),
    '--names',
    cell.column.names,
    '--optimize',
    String(cell.column.level),
    '--package',
    '示例.程序',
    cell.folder,
  ]);
  if (built.status !== 0) cell.fail('voxc', built.stdout + built.stderr);
}

async function runWeb(cell) {
  writeFileSync(join(cell.out, 'package.json'), '{"type": "module"}\n');
  const ran = await run(process.execPath, [
    '--input-type=module',
    '-e',
    'const { index } = await import(process.argv[1]); new index();',
    new URL(`file://${join(cell.out, 'index.js')}`).href,
  ]);
  if (ran.status !== 0 || ran.stderr) cell.fail('node', ran.stderr || `exit status ${ran.status}`);
  cell.output = ran.stdout;
}

// The C++ runtime is compiled once; each program is one translation unit of its generated files.
async function prepareCxx(work) {
  const object = join(work, 'vox_cxx_foundation.o');
  const compiled = await run('g++', [
    '-std=c++17',
    '-g',
    ...SANITIZE,
    '-c',
    join(TARGETS.cxx.library, 'vox_cxx_foundation.cpp'),
    '-o',
    object,
  ]);
  if (compiled.status !== 0) throw new Error(`the C++ runtime does not compile:\n${compiled.stderr}`);
  return object;
}

async function runCxx(cell, runtime) {
  const units = readdirSync(cell.out).filter((name) => name.endsWith('.cpp') && name !== 'vox_cxx_foundation.cpp');
  writeFileSync(join(cell.out, 'program.cc'), units.map((name) => `#include "${name}"\n`).join(''));
  const binary = join(cell.folder, 'program');
  const compiled = await run('g++', [
    '-std=c++17',
    '-g',
    ...SANITIZE,
    '-w',
    join(cell.out, 'program.cc'),
    runtime,
    '-pthread',
    '-o',
    binary,
  ]);
  if (compiled.status !== 0) return cell.fail('g++', compiled.stderr);
  const ran = await run(binary, [], { cwd: cell.folder });
  if (ran.status !== 0 || ran.stderr) cell.fail('run', ran.stderr || `exit status ${ran.status}`);
  cell.output = ran.stdout;
}

// The stand-ins and the launcher are compiled once; then every program's sources in one virtual machine.
async function prepareJava(work) {
  const classes = join(work, 'android-stubs');
  const sources = [join(LAUNCH, 'ProgramLauncher.java')];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.name.endsWith('.java')) sources.push(path);
    }
  };
  walk(join(FIXTURES, 'android', 'stubs'));
  const compiled = await run('javac', ['-encoding', 'UTF-8', '-d', classes, ...sources]);
  if (compiled.status !== 0) throw new Error(`the Android stand-ins do not compile:\n${compiled.stderr}`);
  return classes;
}

// The entry class's package is the app's namespace, whose resource class R the sources import.
function javaEntry(cell) {
  const entry = readFileSync(join(cell.out, '启动窗口.java'), 'utf8');
  const namespace = /^package ([^;]+);/m.exec(entry)?.[1];
  writeFileSync(join(cell.out, 'R.java'), `package ${namespace};\n\npublic final class R {\n}\n`);
  return `${namespace}.启动窗口`;
}

async function compileJava(cells, stubs) {
  const entries = new Map(cells.map((cell) => [cell.folder, javaEntry(cell)]));
  const compiled = await run('java', [join(LAUNCH, 'CompileEach.java'), stubs, ...entries.keys()]);
  const reports = compiled.stdout.split(/^=== /m).filter(Boolean);
  for (const cell of cells) {
    const report = reports.find((r) => r.startsWith(`ok ${cell.folder}\n`) || r.startsWith(`failed ${cell.folder}\n`));
    if (!report) cell.fail('javac', compiled.stderr || 'no report');
    else if (report.startsWith('failed ')) cell.fail('javac', report.slice(report.indexOf('\n') + 1));
  }
  return entries;
}

async function runJava(cell, stubs, entry) {
  const classPath = `${stubs}:${join(cell.folder, 'classes')}`;
  const ran = await run('java', [
    '-Xshare:auto',
    '-XX:TieredStopAtLevel=1',
    '-cp',
    classPath,
    'android.app.ProgramLauncher',
    entry,
  ]);
  if (ran.status !== 0 || ran.stderr) cell.fail('java', ran.stderr || `exit status ${ran.status}`);
  cell.output = ran.stdout;
}

function verdict(cell) {
  if (!cell) return '';
  const known = KNOWN.get(cell.program)?.includes(cell.column.name);
  const wrong = cell.failure !== null || cell.output !== readFileSync(join(HERE, `${cell.program}.expected`), 'utf8');
  if (known) return wrong ? 'known' : 'FIXED';
  return wrong ? 'FAIL' : 'ok';
}

function table(cells) {
  const width = Math.max(...PROGRAMS.map((p) => p.length)) * 2 + 2;
  const lines = [
    ['', ...COLUMNS.map((c) => c.name)].map((text, i) => (i ? text.padEnd(9) : ' '.repeat(width))).join(''),
  ];
  for (const program of PROGRAMS) {
    const row = COLUMNS.map((column) => verdict(cells.find((c) => c.program === program && c.column === column)));
    lines.push(program + ' '.repeat(width - program.length * 2) + row.map((v) => v.padEnd(9)).join(''));
  }
  return lines.join('\n');
}

test('every program prints its expected lines on every target, level and naming', async (t) => {
  assert.ok(existsSync(VOXC), `${VOXC} is not built`);
  const work = mkdtempSync(join(tmpdir(), 'vexorin-programs-'));
  const cells = [];
  try {
    for (const column of COLUMNS)
      for (const program of PROGRAMS)
        if (!column.only || column.only.has(program)) cells.push(new Cell(work, program, column));
    const [runtime, stubs] = await Promise.all([prepareCxx(work), prepareJava(work), pool(cells, compileProgram)]);

    const built = (target) => cells.filter((c) => c.column.target === target && c.failure === null);
    const javaCells = built('java');
    const entries = await compileJava(javaCells, stubs);
    await pool(
      cells.filter((c) => c.failure === null),
      (cell) =>
        cell.column.target === 'web'
          ? runWeb(cell)
          : cell.column.target === 'cxx'
            ? runCxx(cell, runtime)
            : runJava(cell, stubs, entries.get(cell.folder)),
    );

    console.log(`\n${table(cells)}\n`);
    for (const program of PROGRAMS) {
      await t.test(program, () => {
        const expected = readFileSync(join(HERE, `${program}.expected`), 'utf8');
        const problems = [];
        for (const cell of cells.filter((c) => c.program === program)) {
          const v = verdict(cell);
          if (v === 'FIXED') problems.push(`${cell.column.name}: prints the expected lines now; remove its mark`);
          if (v !== 'FAIL') continue;
          if (cell.failure) problems.push(`${cell.column.name}: ${cell.failure}`);
          else problems.push(`${cell.column.name}: printed\n${cell.output}expected\n${expected}`);
        }
        assert.ok(problems.length === 0, problems.join('\n\n'));
      });
    }
  } finally {
    if (process.env.VX_PROGRAMS_KEEP) {
      const results = cells.map((c) => ({
        program: c.program,
        column: c.column.name,
        verdict: verdict(c),
        failure: c.failure,
        output: c.output,
      }));
      writeFileSync(join(work, 'results.json'), JSON.stringify(results, null, 1));
      console.log(`build folders and results.json kept in ${work}`);
    } else rmSync(work, { recursive: true, force: true });
  }
});

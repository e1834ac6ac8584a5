// The programs of libvoxc/tests/fixtures/lint/stable.vxt through the emcc-built module: each finding once, at
// its range, after the project's compilation, after another file's edit, after a second lint and after
// the file is compiled again whole.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';

import { moduleHelpers, release } from './helpers.mjs';
import { fixturesDir, loadModule } from './module.mjs';

let M;
let helpers;
before(async () => {
  M = await loadModule({ print: () => {}, printErr: () => {} });
  helpers = moduleHelpers(M);
});

// Each program: its title, platform, text without the «» marks, and its findings "key line:col-line:col"
// (columns in code points) in text order.
function readPrograms() {
  const programs = [];
  let current = null;
  const finish = () => {
    if (!current) return;
    const ranges = [];
    const open = [];
    let text = '';
    let line = 0;
    let column = 0;
    for (const ch of current.body) {
      if (ch === '«') open.push([line, column]);
      else if (ch === '»') ranges.push([...open.pop(), line, column]);
      else {
        text += ch;
        if (ch === '\n') ((line += 1), (column = 0));
        else column += 1;
      }
    }
    ranges.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    assert.equal(ranges.length, current.keys.length, current.title);
    current.text = text;
    current.findings = ranges.map((r, i) => `${current.keys[i]} ${r[0]}:${r[1]}-${r[2]}:${r[3]}`);
    programs.push(current);
  };
  for (const line of readFileSync(join(fixturesDir, 'lint', 'stable.vxt'), 'utf8').split('\n')) {
    if (line.startsWith('#### ')) {
      finish();
      current = { title: line.slice(5), platform: 'UNDEFINED', keys: [], body: '' };
    } else if (!current) continue;
    else if (line.startsWith('#! expect: ')) current.keys.push(line.slice(11));
    else if (line.startsWith('#! platform: ')) current.platform = line.slice(13);
    else current.body += line + '\n';
  }
  finish();
  return programs;
}

const shifted = (findings) =>
  findings.map((f) => f.replace(/ (\d+):(\d+)-(\d+):/, (_, a, b, c) => ` ${+a + 1}:${b}-${+c + 1}:`));

const other = '类 其他\n\t方法 算() : 整数\n\t\t返回 1\n\t结束 方法\n结束 类\n';

test('every finding of the table stays once at its range through every recompilation', () => {
  const programs = readPrograms();
  assert.ok(programs.length >= 10);
  for (const p of programs) {
    const options = new M.Options();
    options.ideMode = true;
    options.logLevel = M.LogLevel.WARNING;
    options.platform = M.TargetPlatform[p.platform];
    const context = new M.Context(options);
    const service = new M.IDEService(context);
    release(null, options, context);
    const list = helpers.sourceList({ 'src/程序.vx': p.text, 'src/其他.vx': other });
    service.compileSources(list);
    list.delete();

    const findings = (result) => {
      const records = helpers.records(result).filter((d) => d.uri === 'src/程序.vx');
      for (const d of records) assert.notEqual(d.message, '', `${d.key} has a text`);
      return records
        .sort((a, b) => a.startLine - b.startLine || a.startCol - b.startCol)
        .map((d) => `${d.key} ${d.startLine}:${d.startCol}-${d.endLine}:${d.endCol}`);
    };
    helpers.withUri('file:///src/程序.vx', (uri) =>
      helpers.withUri('file:///src/其他.vx', (otherUri) => {
        assert.deepEqual(findings(service.lintAll()), p.findings, `${p.title}: after the compilation`);
        service.didChangeSource(otherUri, other.replace('1', '2'));
        assert.deepEqual(helpers.records(service.lintFile(otherUri)), []);
        assert.deepEqual(findings(service.lintAll()), p.findings, `${p.title}: after another file's edit`);
        for (const round of [1, 2])
          assert.deepEqual(findings(service.lintFile(uri)), p.findings, `${p.title}: lint ${round}`);
        service.didChangeSource(uri, '// 改过\n' + p.text);
        assert.deepEqual(findings(service.lintFile(uri)), shifted(p.findings), `${p.title}: recompiled whole`);
        assert.deepEqual(findings(service.lintAll()), shifted(p.findings), `${p.title}: every finding once`);
      }),
    );
    service.delete();
  }
});

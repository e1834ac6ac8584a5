// The bound source compiler in the emcc-built module: a whole build of files of the module's file system,
// with a listener on its stages, the output folder and the names file it writes there.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { release } from './helpers.mjs';
import { loadModule, stdlibFiles } from './module.mjs';

let M;
let printed = [];
before(async () => {
  M = await loadModule({ print: (line) => printed.push(line), printErr: (line) => printed.push(line) });
});

// Writes "path" → text below `root` in the module's file system; answers the paths, library first.
function writeProject(root, files) {
  const paths = [];
  for (const [path, text] of Object.entries({ ...stdlibFiles(), ...files })) {
    const full = `${root}/${path}`;
    M.FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
    M.FS.writeFile(full, text);
    paths.push(full);
  }
  return paths;
}

// A compiler of fresh options; `configure(options)` sets what the build needs.
function newCompiler(configure = () => {}) {
  const options = new M.Options();
  configure(options);
  const context = new M.Context(options);
  const compiler = new M.Compiler(context);
  release(null, context, options);
  return compiler;
}

// Records the stages as "+kind" and "-kind".
function stageRecorder() {
  return {
    heard: [],
    onTaskBegin(kind) {
      this.heard.push(`+${kind}`);
    },
    onTaskEnd(kind) {
      this.heard.push(`-${kind}`);
    },
  };
}

const isFolder = (path) => M.FS.isDir(M.FS.stat(path).mode);
const traces = () => printed.filter((line) => line.startsWith('Trace: SourceCompiler::'));

describe('Compiler.compileFiles', () => {
  test('builds files of the module file system; a listener hears every stage; the output goes to its folder', () => {
    const paths = writeProject('/build-a', {
      'src/程序.vx': '包名 测试\n类 程序\n\t变量 次数 : 整数 = 1\n\n\t方法 启动()\n\t\t次数 = 次数 + 1\n\t结束 方法\n结束 类\n',
    });
    const compiler = newCompiler((options) => {
      options.outputDir = '/build-a/out/web';
      options.emitNamesPath = '/build-a/names/names.vnm';
    });
    const listener = stageRecorder();
    compiler.setTaskListener(listener);
    const keys = [];
    compiler.setDiagnosticHandler({ report: (d) => keys.push(d.key) });
    printed = [];
    assert.equal(compiler.compileFiles(paths), true, keys.join());
    const K = M.TaskKind;
    assert.deepEqual(
      listener.heard,
      [K.PARSE, K.ENTER, K.ATTRIBUTE, K.LOWER, K.FINAL].flatMap((k) => [`+${k.value}`, `-${k.value}`]),
    );
    assert.deepEqual(
      printed.filter((line) => line.startsWith('添加源文件: ')),
      paths.map((path) => '添加源文件: ' + path),
    );
    assert.deepEqual(traces(), [
      'Trace: SourceCompiler::parseSources()',
      'Trace: SourceCompiler::parseSources() end',
      'Trace: SourceCompiler::enterSymbols()',
      'Trace: SourceCompiler::enterSymbols() end',
      'Trace: SourceCompiler::attributeTrees()',
      'Trace: SourceCompiler::attributeTrees() end',
      'Trace: SourceCompiler::analyzeOutput()',
      'Trace: SourceCompiler::analyzeOutput() end',
      'Trace: SourceCompiler::optimizeTrees()',
      'Trace: SourceCompiler::optimizeTrees() end',
      'Trace: SourceCompiler::lowerTrees()',
      'Trace: SourceCompiler::lowerTrees() end',
      'Trace: SourceCompiler::outputPlatformCode()',
    ]);
    // A target without code of its own: the folder is made and stays empty.
    assert.ok(isFolder('/build-a/out/web'));
    assert.deepEqual(M.FS.readdir('/build-a/out/web').sort(), ['.', '..']);
    const names = M.FS.readFile('/build-a/names/names.vnm');
    assert.equal(new TextDecoder().decode(names.subarray(0, 3)), 'VNM');
    compiler.delete();
  });

  test('a syntax error ends the build after parsing, with false and only the parse stage heard', () => {
    const paths = writeProject('/build-b', { 'src/坏.vx': '类 坏\n\t方法 (\n结束 类\n' });
    const compiler = newCompiler((options) => (options.outputDir = '/build-b/out'));
    const listener = stageRecorder();
    compiler.setTaskListener(listener);
    compiler.setDiagnosticHandler({});
    printed = [];
    assert.equal(compiler.compileFiles(paths), false);
    assert.deepEqual(listener.heard, ['+0', '-0']);
    assert.deepEqual(traces(), ['Trace: SourceCompiler::parseSources()', 'Trace: SourceCompiler::parseSources() end']);
    assert.throws(() => M.FS.stat('/build-b/out'), 'no output folder');
    compiler.delete();
  });

  test('an output folder that cannot be made is an output error and the build answers false', () => {
    const paths = writeProject('/build-c', { 'src/好.vx': '类 好\n结束 类\n' });
    M.FS.writeFile('/build-c/taken', 'a file, not a folder');
    const compiler = newCompiler((options) => (options.outputDir = '/build-c/taken/out'));
    const seen = [];
    compiler.setDiagnosticHandler({ report: (d) => seen.push([d.key, d.level.value, d.message]) });
    assert.equal(compiler.compileFiles(paths), false);
    assert.equal(seen.length, 1, JSON.stringify(seen));
    assert.equal(seen[0][0], 'output.dir.create-failed');
    assert.equal(seen[0][1], M.LogLevel.ERROR.value);
    assert.match(seen[0][2], /^无法创建输出目录 "\/build-c\/taken\/out"：/);
    compiler.delete();
  });
});

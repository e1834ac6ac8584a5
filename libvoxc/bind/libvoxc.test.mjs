import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { moduleHelpers, pageRecords, release } from './helpers.mjs';
import { build, corpusWithErrors, loadModule, repo, stdlibFiles } from './module.mjs';

let M, newService, sourceList, withUri, records, heapMeter;
// A plain record's range as [start line, start column, end line, end column].
const rangeOf = (d) => [d.startLine, d.startCol, d.endLine, d.endCol];
const printed = [];
before(async () => {
  M = await loadModule({ print: (line) => printed.push(line), printErr: (line) => printed.push(line) });
  ({ newService, sourceList, withUri, records, heapMeter } = moduleHelpers(M));
});

const temp = mkdtempSync(join(process.env.VX_TEST_TMP ?? tmpdir(), 'libvoxc-'));
after(() => rmSync(temp, { recursive: true, force: true }));

const stdlib = stdlibFiles();
const project = {
  'src/主程序.vx': '类 主程序\n\t方法 启动()\n\t\t变量 计数 : 整数 = 1\n\t结束 方法\n结束 类\n',
  'src/窗口.vx': '类 窗口\n\t方法 (\n结束 类\n',
  'src/工具.vx': '类 工具\n\t方法 帮助() \n\t\t如果 真 则\n\t结束 方法\n结束 类\n',
};

describe('a project in the module', () => {
  test('lintAll returns the parse diagnostics of the compilation; an edit changes them', () => {
    // The standard library goes into the module's file system as the page writes it, and is compiled too.
    M.FS.mkdir('/stdlib');
    for (const [path, text] of Object.entries(stdlib)) M.FS.writeFile('/stdlib/' + path.split('/').pop(), text);
    assert.deepEqual(
      M.FS.readdir('/stdlib')
        .filter((n) => n.endsWith('.vx'))
        .sort(),
      Object.keys(stdlib)
        .map((p) => p.split('/').pop())
        .sort(),
    );
    const options = new M.Options();
    options.ideMode = true;
    options.logLevel = M.LogLevel.WARNING;
    options.addSearchPrefix('stdlib', '/stdlib');
    const context = new M.Context(options);
    const service = new M.IDEService(context);
    const list = sourceList(project);
    assert.equal(list.size(), Object.keys(stdlib).length + 3);
    assert.equal(typeof service.compileSources(list), 'boolean');

    const all = records(service.lintAll());
    const paths = new Set(all.map((d) => d.uri));
    assert.deepEqual([...paths].sort(), ['src/工具.vx', 'src/窗口.vx'], JSON.stringify(all));
    const window = all.filter((d) => d.uri === 'src/窗口.vx');
    assert.equal(window[0].key, 'parse.method.expected.name');
    assert.equal(window[0].message, '此处需要方法名称');
    assert.equal(window[0].level, 'error');
    // 0-based: the "(" after 方法 on the second line
    assert.deepEqual(rangeOf(window[0]), [1, 4, 1, 5]);
    assert.ok(all.filter((d) => d.uri === 'src/工具.vx').some((d) => d.key.startsWith('parse.')));
    for (const d of all) assert.match(d.message, /\p{Script=Han}/u);

    // An edit replaces the diagnostics of that file and leaves the others.
    withUri('file:///src/窗口.vx', (uri) => {
      service.didChangeSource(uri, '类 窗口\n\t方法 打开()\n\t结束 方法\n结束 类\n');
      assert.deepEqual(records(service.lintFile(uri)), []);
      service.didChangeSource(uri, '类 窗口\n\t方法 打开(\n结束 类\n');
      const again = records(service.lintFile(uri));
      assert.ok(again.length > 0);
      assert.notDeepEqual(again, window);
      assert.deepEqual(records(service.lintFile(uri)), again); // a second lint without edits: the same list
    });
    const after = records(service.lintAll());
    assert.deepEqual(
      after.filter((d) => d.uri === 'src/工具.vx'),
      all.filter((d) => d.uri === 'src/工具.vx'),
    );
    release(null, list, service, context, options);
  });

  test('lintFile brings the semantic errors of attribution with key, Chinese message and range', () => {
    const service = newService();
    const text = '类 甲\n\t方法 试()\n\t\t变量 数 : 整数 = "文本"\n\t\t未知名 = 1\n\t结束 方法\n结束 类\n';
    const list = sourceList({ 'src/甲.vx': text });
    service.compileSources(list);
    withUri('file:///src/甲.vx', (uri) => {
      // Columns count code points, a tab as one.
      const expected = [
        {
          key: 'attr.var.initializer.type.not-match',
          message: '变量"数"初始值和声明类型不匹配',
          level: 'error',
          range: [2, 14, 2, 18],
        },
        { key: 'attr.symbol.any.not-found', message: '未知符号: "未知名"', level: 'error', range: [3, 2, 3, 5] },
      ];
      const strip = (list) => list.map(({ key, message, level, ...d }) => ({ key, message, level, range: rangeOf(d) }));
      assert.deepEqual(strip(records(service.lintFile(uri))), expected);
      assert.deepEqual(strip(records(service.lintAll()).filter((d) => d.uri === 'src/甲.vx')), expected);
      // Fixed in the editor, the file lints clean.
      service.didChangeSource(uri, text.replace('"文本"', '2').replace('未知名', '数'));
      assert.deepEqual(records(service.lintFile(uri)), []);
    });
    release(null, list, service);
  });

  test('requests take Uri objects and exactly their arguments; a failed call changes nothing', () => {
    const service = newService();
    const list = sourceList({ 'a.vx': '类 甲\n\t方法 (\n结束 类\n' });
    service.compileSources(list);
    assert.throws(() => service.lintFile('file:///a.vx'), { name: 'BindingError' });
    withUri('file:///a.vx', (uri) => {
      assert.throws(() => service.didDeleteSource(uri, uri), /expected 1 args/);
      assert.equal(records(service.lintFile(uri)).length > 0, true);
    });
    withUri('file:///never.vx', (uri) => assert.deepEqual(records(service.lintFile(uri)), []));
    release(null, list, service);
  });

  test('compileFiles reads the paths from the module file system and names each on standard output', () => {
    M.FS.mkdirTree('/p/src');
    M.FS.mkdirTree('/p/基本库');
    for (const [path, text] of Object.entries(stdlib)) M.FS.writeFile('/p/' + path, text);
    M.FS.writeFile('/p/src/甲.vx', '类 甲\n\t方法 (\n结束 类\n');
    const service = newService();
    printed.length = 0;
    assert.equal(
      typeof service.compileFiles([...Object.keys(stdlib).map((p) => '/p/' + p), '/p/src/甲.vx']),
      'boolean',
    );
    assert.ok(printed.includes('添加源文件: /p/src/甲.vx'), printed.join('\n'));
    withUri('file:///p/src/甲.vx', (uri) => assert.equal(records(service.lintFile(uri)).length > 0, true));
    assert.equal(typeof service.compileFiles([]), 'boolean');
    assert.throws(() => service.compileFiles([42])); // not a path
    assert.equal(records(service.lintAll()).length > 0, true); // still working
    service.delete();
  });
});

describe('standard streams of the module', () => {
  test('reach print and printErr a line at a time: Chinese text, lines longer than a write, many lines per call', async () => {
    const out = [];
    const errs = [];
    const N = await loadModule({ print: (line) => out.push(line), printErr: (line) => errs.push(line) });
    const helpers = moduleHelpers(N);
    const service = helpers.newService();
    // Far longer than the stream's buffer, so the line comes in several writes cut inside characters.
    const name = '很长的文件名'.repeat(400);
    helpers.withUri(`file:///${name}.vx`, (uri) => {
      const expected = `IDEProviderBase::recompile, source is nullptr: file:///${name}.vx`;
      service.lintFile(uri).delete();
      assert.equal(out.filter((line) => line === expected).length, 1);
    });
    // One recompilation writes a line per class it drops.
    const list = helpers.sourceList({ '甲.vx': '类 甲\n结束 类\n类 乙\n结束 类\n' });
    service.compileSources(list);
    out.length = 0;
    helpers.withUri('file:///甲.vx', (uri) => service.lintFile(uri).delete());
    for (const line of [
      'SymbolTable::removeClassBySource, remove class: 甲, path: /甲.vx',
      'SymbolTable::removeClassBySource, remove class: 乙, path: /甲.vx',
    ])
      assert.ok(out.includes(line), out.join('\n'));
    const position = new N.Position();
    position.line = 5;
    assert.equal(N.IDEService.newLine('方法 甲()', position), '');
    assert.deepEqual(errs, ['IDEStaticFunctions::newline, 5 > doc->getLineCount()']);
    assert.ok(out.every((line) => !line.includes('\n')));
    release(null, position, list, service);
  });
});

describe('editing requests in the module', () => {
  test('format answers edits, smartEnter a switch for a 逻辑型, generateEvent actions; each result converts to JSON', () => {
    const service = newService();
    const text = '类 甲 : 窗口\n  变量 开 : 逻辑型 = 真\n结束 类\n';
    const list = sourceList({ 'src/甲.vx': text });
    service.compileSources(list);
    withUri('file:///src/甲.vx', (uri) => {
      const formatting = service.format(uri);
      const json = JSON.parse(formatting.toJson());
      assert.deepEqual(
        json.edits.map((e) => [e.range.start.line, e.newText]),
        [[1, '\t']],
        formatting.toJson(),
      );

      const params = pageRecords.cursorParams(M, uri, 1, 15); // on 真
      const smart = service.smartEnter(params);
      assert.equal(smart.kind.value, M.SmartEnterKind.SWITCH.value);
      assert.equal(smart.isTrue, true);
      JSON.parse(smart.toJson());
      const actions = service.generateEvent(params);
      assert.equal(typeof JSON.parse(actions.toJson()), 'object');
      assert.throws(() => service.format('file:///src/甲.vx'), { name: 'BindingError' });
      release(null, actions, smart, params, formatting);
    });
    release(null, list, service);
  });
});

describe('native and WebAssembly builds', () => {
  test('give byte-identical lint JSON for the fixture corpus with errors put in', () => {
    const files = { ...stdlib, ...corpusWithErrors() };
    const root = join(temp, 'corpus-root');
    for (const [path, text] of Object.entries(files)) {
      mkdirSync(dirname(join(root, path)), { recursive: true });
      writeFileSync(join(root, path), text);
    }
    const paths = Object.keys(files);
    const outPath = join(temp, 'native.json');
    execFileSync(join(build, 'native', 'libvoxc', 'voxc_lint_json'), [outPath, root, ...paths], { stdio: 'ignore' });
    const native = readFileSync(outPath, 'utf8');

    // Each file in a service of its own with the library, as the tool does.
    let wasm = '';
    for (const path of paths.filter((p) => !p.startsWith('基本库/'))) {
      const service = newService();
      const list = sourceList({ [path]: files[path] });
      wasm += (service.compileSources(list) ? 'true' : 'false') + '\n';
      wasm +=
        withUri('file:///' + path, (uri) => {
          const result = service.lintFile(uri);
          return release(result.toJson(), result);
        }) + '\n';
      release(null, list, service);
    }
    const lines = native.split('\n').filter((line, i) => i % 2 === 1);
    assert.equal(lines.length, Object.keys(corpusWithErrors()).length);
    const withErrors = lines.filter((line) => line !== '{"diagnostics":[]}').length;
    assert.ok(withErrors >= 40, `only ${withErrors} files with diagnostics`);
    assert.equal(wasm, native);
  });
});

describe('errors inside the module', () => {
  test('reach the script as an Error with the message, and the module keeps working', () => {
    const list = new M.UriList();
    assert.throws(
      () => list.get(0),
      (e) => e instanceof RangeError && e instanceof Error && e.message === 'vector',
    );
    const map = new M.ProjectEditMap();
    withUri('file:///x.vx', (uri) => {
      assert.throws(() => map.get(uri), { name: 'RangeError', message: 'unordered_map::at: key not found' });
      list.add(uri);
    });
    assert.equal(list.size(), 1);
    release(null, map, list);
  });

  test('a listener that throws ends the compile call with its exception; the module stays usable', () => {
    const context = new M.Context(new M.Options());
    const compiler = new M.Compiler(context);
    compiler.setDiagnosticHandler({
      report() {
        throw new Error('handler refused');
      },
    });
    const broken = sourceList({ 'b.vx': '类 乙\n\t方法 (\n结束 类\n' });
    const stack = M.stackSave?.();
    for (let i = 0; i < 200; ++i) assert.throws(() => compiler.compileSources(broken), /handler refused/);
    if (stack !== undefined) assert.equal(M.stackSave(), stack);
    const seen = [];
    compiler.setDiagnosticHandler({ report: (d) => seen.push(d.key) });
    assert.equal(compiler.compileSources(broken), false);
    assert.ok(seen.includes('parse.method.expected.name'), seen.join());
    release(null, broken, compiler, context);
  });
});

describe('bound interface', () => {
  test('records read from properties are copies; assigning one back replaces the member', () => {
    const options = new M.Options();
    const android = options.android;
    android.gradle = true;
    assert.equal(options.android.gradle, false);
    options.android = android;
    assert.equal(options.android.gradle, true);
    const lint = options.lintDisable;
    lint.add('未使用');
    assert.equal(options.lintDisable.size(), 0);
    options.lintDisable = lint;
    assert.ok(options.lintDisable.contains('未使用'));
    assert.equal(options.sourceVersion, M.SourceVersion.VERSION_4_7);
    assert.equal(options.logLevel.value, 0);
    assert.equal(options.platform, M.TargetPlatform.UNDEFINED);
    assert.equal(options.android.appConfig.minSdk, 21);
    release(null, lint, android, options);
  });

  test('sources: names, contents, 64-bit times as BigInt, and identity in SourceList', () => {
    const source = M.defineSource('file:///src/子目录/主程序.vx', '类 甲');
    assert.equal(source.getName(), '主程序.vx');
    assert.equal(source.readContent(), '类 甲');
    assert.equal(source.lastModified(), 0n);
    assert.ok(source instanceof M.StringSource && source instanceof M.Source);
    const uri = source.getUri();
    assert.equal(uri.getLocalPath(), '/src/子目录/主程序.vx');
    const made = new M.StringSource('乙.vx', '', M.Uri.create('file', '/乙.vx'));
    assert.equal(made.getPath(), '/乙.vx');
    const list = new M.SourceList();
    list.add(source);
    list.add(made);
    list.remove(M.defineSource('file:///src/子目录/主程序.vx', '类 甲')); // equal text, other object
    assert.equal(list.size(), 2);
    list.remove(made);
    assert.equal(list.size(), 1);
    assert.equal(list.get(0).getName(), '主程序.vx');
    release(null, list, made, uri, source);
  });

  test('lists: set past the end does nothing, remove takes the first equal element by the fields that count', () => {
    const service = newService();
    const files = sourceList({ 'd.vx': '类 丁\n\t方法 (\n结束 类\n' });
    service.compileSources(files);
    const diagnostics = withUri('file:///d.vx', (uri) => {
      const result = service.lintFile(uri);
      return release(result.diagnostics, result);
    });
    const count = diagnostics.size();
    assert.ok(count >= 2);
    const first = diagnostics.get(0);
    const second = diagnostics.get(1);
    first.message = '另一条消息'; // the message is not compared
    diagnostics.set(count + 5, second);
    assert.equal(diagnostics.size(), count);
    diagnostics.remove(first);
    assert.equal(diagnostics.size(), count - 1);
    assert.equal(release(diagnostics.get(0).key, diagnostics.get(0)), second.key);
    first.level = M.LogLevel.WARNING; // the level is
    diagnostics.remove(first);
    assert.equal(diagnostics.size(), count - 1);

    const edits = new M.TextEditList();
    const edit = new M.TextEdit();
    edit.newText = '甲';
    edits.add(edit);
    edits.add(edit);
    const range = edit.range;
    const start = range.start;
    start.index = 99; // the index of a position is not compared
    range.start = start;
    edit.range = range;
    edits.remove(edit);
    assert.equal(edits.size(), 1);
    assert.equal(edits.isEmpty(), false);

    const tags = new M.ElementTagList();
    tags.add(M.ElementTag.STATIC);
    tags.add(M.ElementTag.DEPRECATED);
    tags.remove(M.ElementTag.STATIC);
    assert.equal(tags.get(0), M.ElementTag.DEPRECATED);
    release(null, tags, start, range, edit, edits, first, second, diagnostics, files, service);
  });

  test('ProjectEditMap keys are Uri objects that find their edits', () => {
    const map = new M.ProjectEditMap();
    for (const [path, text] of [
      ['file:///a.vx', '甲'],
      ['file:///b.vx', '乙'],
    ]) {
      const edits = new M.TextEditList();
      const edit = new M.TextEdit();
      edit.newText = text;
      edits.add(edit);
      withUri(path, (uri) => map.put(uri, edits));
      release(null, edit, edits);
    }
    const keys = map.keys();
    assert.equal(keys.size(), 2);
    const found = {};
    for (let i = 0; i < keys.size(); ++i) {
      const uri = keys.get(i);
      const edits = map.get(uri);
      found[uri.getLocalPath()] = release(edits.get(0).newText, edits.get(0), edits, uri);
    }
    assert.deepEqual(found, { '/a.vx': '甲', '/b.vx': '乙' });
    const result = new M.RenameResult();
    const projectEdit = result.projectEdit;
    projectEdit.fileEdits = map;
    result.projectEdit = projectEdit;
    assert.match(result.toJson(), /^\{"projectEdit":\{"fileEdits":\[\{"edits":\[/);
    release(null, projectEdit, result, keys, map);
  });

  test('listeners: only own members count, and each is called with the object as this', () => {
    const context = new M.Context(new M.Options());
    const compiler = new M.Compiler(context);
    const proto = {
      report() {
        throw new Error('inherited members are not called');
      },
    };
    const handler = Object.create(proto);
    assert.doesNotThrow(() => compiler.setDiagnosticHandler(handler));
    const files = sourceList({ 'e.vx': '类 戊\n\t方法 (\n结束 类\n' });
    assert.equal(compiler.compileSources(files), false);
    const collector = {
      keys: [],
      report(d) {
        this.keys.push(d.key);
        const range = d.range;
        const start = range.start;
        assert.equal(typeof start.index, 'number');
        release(null, start, range); // the diagnostic itself is the call's
      },
    };
    compiler.setDiagnosticHandler(collector);
    compiler.setTaskListener(Object.create({ onTaskEnd() {} }));
    compiler.setTaskListener({ onTaskBegin: () => {} });
    compiler.compileSources(files);
    assert.ok(collector.keys.length > 0);
    release(null, files, compiler, context);
  });

  test('value records and JSON: a range without index, keys in order, enumerations as numbers', () => {
    const markup = new M.MarkupContent();
    markup.kind = M.MarkupKind.MARKDOWN;
    assert.equal(markup.toJson(), '{"kind":1,"text":""}');
    const definition = new M.DefinitionResult();
    const range = definition.identifierRange;
    const start = range.start;
    start.line = 2;
    start.column = 3;
    start.index = 40;
    range.start = start;
    definition.identifierRange = range;
    assert.equal(
      definition.toJson(),
      '{"identifierRange":{"end":{"column":0,"line":0},"start":{"column":3,"line":2}},' +
        '"location":{"range":{"end":{"column":0,"line":0},"start":{"column":0,"line":0}},"uri":""}}',
    );
    const params = new M.CompletionParams();
    params.partial = '甲';
    withUri('file:///a.vx', (uri) => (params.uri = uri));
    assert.equal(release(params.uri.getLocalPath(), params.uri), '/a.vx');
    assert.throws(() => new M.CursorParams());
    release(null, params, start, range, definition, markup);
  });

  test('the static text functions need no service and take a Position', () => {
    assert.equal(M.IDEService.formatText('类 甲\n  变量 a 为 整数\n结束   类\n'), '类 甲\n\t变量 a 为 整数\n结束 类\n');
    const position = new M.Position();
    position.line = 1;
    position.column = 7;
    assert.equal(M.IDEService.newLine('方法 甲()\n\t如果 x 则', position), '\t结束 如果');
    assert.throws(() => M.IDEService.newLine('方法 甲()', { line: 0, column: 5 }));
    assert.deepEqual(
      [
        ['方法 甲()', 3],
        ['方法 甲()', 2],
      ].map((a) => M.IDEService.indentAdvance(...a)),
      [4, 0],
    );
    position.delete();
  });

  test('a file of 4 MB of one bad character reports 1,000 findings and that there are more', () => {
    const service = newService();
    const junk = '`'.repeat(4 * 1024 * 1024);
    const meter = heapMeter();
    const before = meter.inUse();
    const files = sourceList({ 'src/乱码.vx': junk });
    service.compileSources(files);
    for (const found of [
      records(service.lintAll()).filter((d) => d.uri === 'src/乱码.vx'),
      // Linted again after an edit: the file's count starts over.
      withUri('file:///src/乱码.vx', (uri) => {
        service.didChangeSource(uri, junk + '`');
        return records(service.lintFile(uri));
      }),
    ]) {
      assert.equal(found.length, 1001);
      assert.equal(found[999].key, 'parse.unexpected');
      assert.deepEqual(
        [found[1000].key, found[1000].message, found[1000].level],
        ['diagnostic.too-many', '此文件的问题已报告 1000 个，其余的不再报告', 'error'],
      );
    }
    // What is kept is the findings, not the file's every character.
    assert.ok(meter.inUse() - before < 256 * 1024 * 1024, `${meter.inUse() - before} bytes in use`);
    meter.done();
    release(null, files, service);
  });

  test('the heap stays flat over 1,000 lint calls when the script deletes its handles', () => {
    const service = newService();
    const files = sourceList({ ...project });
    service.compileSources(files);
    const lint = () =>
      withUri('file:///src/窗口.vx', (uri) => {
        service.didChangeSource(uri, '类 窗口\n\t方法 (\n结束 类\n');
        records(service.lintFile(uri));
        records(service.lintAll());
      });
    const meter = heapMeter();
    const inUse = meter.inUse;
    for (let i = 0; i < 100; ++i) lint(); // warm up: the tables reach their size
    const heap = M.HEAP8.length;
    const used = inUse();
    for (let i = 0; i < 1000; ++i) lint();
    assert.equal(M.HEAP8.length, heap);
    // Less than one byte per call: what a container's grown capacity may keep, never a lost result.
    assert.ok(inUse() - used < 1000, `${inUse() - used} bytes more in use`);
    // The same figure sees a handle that is not deleted.
    withUri('file:///src/窗口.vx', (uri) => service.lintFile(uri));
    assert.ok(inUse() > used);
    meter.done();
    release(null, files, service);
  });
});

describe('line maps', () => {
  // A line-map file from parts: [sources], [files: [name, [[out, id, line]...]]], [names].
  function lineMap({ magic = 'VSM', version = 1, sources = [], files = [], names = [], cut } = {}) {
    const bytes = [];
    const u32 = (v) => bytes.push(v & 255, (v >>> 8) & 255, (v >>> 16) & 255, (v >>> 24) & 255);
    const i64 = (v) => {
      u32(v);
      u32(v < 0 ? -1 : 0);
    };
    const str = (s) => {
      const b = typeof s === 'string' ? [...Buffer.from(s)] : s;
      u32(b.length);
      bytes.push(...b);
    };
    bytes.push(...Buffer.from(magic));
    u32(version);
    u32(sources.length);
    for (const [id, path] of sources) (i64(id), str(path));
    u32(files.length);
    for (const [name, lines] of files) {
      str(name);
      u32(lines.length);
      for (const [out, id, line] of lines) (i64(out), i64(id), i64(line));
    }
    u32(names.length);
    for (const [mangled, original] of names) (str(mangled), str(original));
    return Uint8Array.from(cut === undefined ? bytes : bytes.slice(0, cut));
  }

  function lookup(bytes, queries) {
    const path = '/maps/' + Math.random().toString(36).slice(2);
    M.FS.mkdirTree('/maps');
    if (bytes) M.FS.writeFile(path, bytes);
    const mapping = new M.SourceMapping(path);
    const answers = queries.map((q) => {
      if (typeof q === 'string') return mapping.getOriginalName(q);
      const line = mapping.getSourceLine(...q);
      return release([line.path, line.line], line);
    });
    mapping.delete();
    return answers;
  }

  const map = {
    sources: [
      [1, '/src/主程序.vx'],
      [2, '/src/旧.vx'],
      [2, '/src/窗口.vx'],
      [7, '/src/无.vx'],
    ],
    files: [
      [
        'Main.java',
        [
          [10, 1, 3],
          [11, 1, 4],
          [11, 2, 9],
          [12, 5, 1],
        ],
      ],
      ['Old.java', [[1, 1, 1]]],
      ['Old.java', [[2, 2, 2]]],
    ],
    names: [
      ['rn_1', '旧名'],
      ['rn_1', '计数'],
      ['rn_2', '窗口'],
    ],
  };
  const queries = [
    ['Main.java', 10],
    ['Main.java', 11],
    ['Main.java', 12],
    ['Main.java', 13],
    ['Old.java', 1],
    ['Old.java', 2],
    ['Nope.java', 1],
    'rn_1',
    'rn_2',
    'rn_3',
  ];

  test('later entries replace earlier ones; unknown lines, files and names give the empty answers', () => {
    assert.deepEqual(lookup(lineMap(map), queries), [
      ['/src/主程序.vx', 3],
      ['/src/窗口.vx', 9],
      ['', 0],
      ['', 0],
      ['', 0],
      ['/src/窗口.vx', 2],
      ['', 0],
      '计数',
      '窗口',
      'rn_3',
    ]);
  });

  test('a missing, foreign or cut file keeps what was read and never fails', () => {
    const empty = [['', 0], ['', 0], ['', 0], ['', 0], ['', 0], ['', 0], ['', 0], 'rn_1', 'rn_2', 'rn_3'];
    assert.deepEqual(lookup(null, queries), empty);
    assert.deepEqual(lookup(lineMap({ ...map, magic: 'VNM' }), queries), empty);
    assert.deepEqual(lookup(lineMap({ ...map, version: 2 }), queries), empty);
    const whole = lineMap(map).length;
    // Cut inside the name table: every line entry is there, the names are not.
    const namesCut = lookup(lineMap({ ...map, cut: whole - 3 }), queries);
    assert.deepEqual(namesCut.slice(0, 7), lookup(lineMap(map), queries).slice(0, 7));
    assert.deepEqual(namesCut.slice(7), ['计数', 'rn_2', 'rn_3']);
    // A string that claims more bytes than the file holds ends the reading, without a huge allocation.
    const claim = lineMap({ sources: [[1, 'a']] });
    claim.set([255, 255, 255, 127], 3 + 4 + 4 + 8);
    assert.deepEqual(lookup(claim, [['x', 1]]), [['', 0]]);
    // A text ends at its first zero byte.
    const zero = lineMap({ sources: [[1, [...Buffer.from('/a.vx'), 0, 120]]], files: [['A.java', [[1, 1, 5]]]] });
    assert.deepEqual(lookup(zero, [['A.java', 1]]), [['/a.vx', 5]]);
  });
});

describe('declarations', () => {
  test('libvoxc.d.ts and a usage file pass tsc, and declare every name the module binds', () => {
    const tsc = join(repo, 'node_modules', '.bin', 'tsc');
    execFileSync(tsc, ['-p', join(repo, 'libvoxc', 'bind', 'tsconfig.json')], { encoding: 'utf8' });

    const declarations = readFileSync(join(repo, 'libvoxc', 'bind', 'libvoxc.d.ts'), 'utf8');
    const body = declarations.slice(declarations.indexOf('export interface LibvoxcModule {'));
    const declared = new Set([...body.matchAll(/^ {2}(\w+)[:(]/gm)].map((m) => m[1]));
    const runtime = new Set(['FS', 'HEAP8']);
    const bound = Object.keys(M).filter((name) => {
      const value = M[name];
      return typeof value === 'function' && (value.prototype?.delete || 'argCount' in value || value.values);
    });
    for (const name of bound) assert.ok(declared.has(name), `${name} is bound but not declared`);
    for (const name of declared) assert.ok(runtime.has(name) || name in M, `${name} is declared but not bound`);
  });
});

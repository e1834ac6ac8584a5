// The whole bound surface of IDEService against the emcc-built module, one row per request: each request on
// a small project with the repository's standard library answers its record type, and the record's JSON has
// the record's members with the keys of every object in lexicographic order. A request bound on IDEService
// without a row here fails the suite.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, describe, test } from 'node:test';

import { moduleHelpers, pageRecords, release } from './helpers.mjs';
import { loadModule } from './module.mjs';

let M, h;
before(async () => {
  M = await loadModule({ print: () => {}, printErr: () => {} });
  h = moduleHelpers(M);
});

const project = {
  'src/计算器.vx':
    '类 计算器\n\t定义事件 算完(结果 : 整数)\n\n\t方法 相加(甲 : 整数, 乙 : 整数) : 整数\n\t  返回 甲 + 乙\n\t结束 方法\n结束 类\n',
  'src/主窗口.vx':
    '类 主窗口 : 窗口\n\t变量 开关 : 逻辑型 = 真\n\t变量 算器 : 计算器\n\n\t方法 启动()\n' +
    '\t\t变量 和 : 整数 = 算器.相加(1, 2)\n\t\t和 = 算器.相加(和, 3)\n\t结束 方法\n结束 类\n',
  'src/草稿.vx': '类 草稿\n\t方法 (\n结束 类\n',
};
const main = 'file:///src/主窗口.vx';
// Line 6 of 主窗口.vx is "\t\t和 = 算器.相加(和, 3)": column 9 is on 相加, column 13 inside its arguments.

// JSON shapes: an object lists its members in the record's own order (the JSON must have them sorted), an
// array holds one element shape, `map(shape)` is an object keyed by URI text, and a scalar is its typeof.
const map = (value) => ({ [MAP]: value });
const MAP = Symbol('map');
const POSITION = { line: 'number', column: 'number' };
const RANGE = { start: POSITION, end: POSITION };
const EDIT = { range: RANGE, newText: 'string' };
const LOCATION = { uri: 'string', range: RANGE };
const DIAGNOSTIC = { uri: 'string', range: RANGE, key: 'string', message: 'string', level: 'number' };
const ELEMENT_INFO = {
  kind: 'number',
  tags: ['number'],
  name: 'string',
  detail: 'string',
  range: RANGE,
  identifierRange: RANGE,
};
const SOURCE_ELEMENT = { element: ELEMENT_INFO };
SOURCE_ELEMENT.children = [SOURCE_ELEMENT];
// A layout entity whose every part is there (the fixture's layout has a class, a 名称 and values throughout);
// property values are texts under nameProp and numbers elsewhere.
const KVL_PROPERTY = (value) => ({
  propName: { name: 'string', range: RANGE },
  propValue: { value, range: RANGE },
  isAt: 'boolean',
  range: RANGE,
});
const KVL_ENTITY = {
  class: { className: 'string', range: RANGE },
  nameProp: KVL_PROPERTY('string'),
  properties: [KVL_PROPERTY('number')],
  range: RANGE,
};
KVL_ENTITY.children = [KVL_ENTITY];
const VIEW_PROPERTY = { name: 'string', type: 'string', mangledName: 'string' };
const VIEW_CLASS = {
  name: 'string',
  mangledName: 'string',
  isContainer: 'boolean',
  viewProperties: [VIEW_PROPERTY],
  containerProperties: [VIEW_PROPERTY],
};

function checkShape(value, shape, path) {
  if (typeof shape === 'string') return assert.equal(typeof value, shape, path);
  if (Array.isArray(shape)) {
    assert.ok(Array.isArray(value), `${path} is an array`);
    return value.forEach((element, i) => checkShape(element, shape[0], `${path}[${i}]`));
  }
  assert.ok(value !== null && typeof value === 'object' && !Array.isArray(value), `${path} is an object`);
  if (shape[MAP]) {
    for (const [key, element] of Object.entries(value)) {
      assert.match(key, /^file:\/\/\//, path);
      checkShape(element, shape[MAP], `${path}[${key}]`);
    }
    return;
  }
  assert.deepEqual(Object.keys(value), Object.keys(shape).sort(), `${path}: the keys in lexicographic order`);
  for (const key of Object.keys(shape)) checkShape(value[key], shape[key], `${path}.${key}`);
}

// Every IDEService request. `args(a)` builds the arguments from the fixture's factories; `type` is the bound
// class of the result (or the typeof of a plain answer); `shape` is the record's JSON; `filled` names a list
// member that the fixture's answer must not leave empty; `check(json)` looks at what the fixture's answer says.
const requests = [
  { name: 'compileSources', args: (a) => [a.sources()], type: 'boolean' },
  { name: 'compileFiles', args: () => [[]], type: 'boolean', fresh: true },
  { name: 'didChangeSource', args: (a) => [a.uri('src/草稿.vx'), project['src/草稿.vx']], type: 'undefined' },
  { name: 'didChangeSourceIncremental', args: (a) => [a.uri('src/草稿.vx'), a.change()], type: 'undefined' },
  { name: 'didChangeSourceEdits', args: (a) => [a.uri('src/草稿.vx'), [0, 0, 0, 0, 0], ''], type: 'undefined' },
  { name: 'didCreateSource', args: (a) => [a.uri('src/新.vx'), ''], type: 'undefined' },
  { name: 'didDeleteSource', args: (a) => [a.uri('src/新.vx')], type: 'undefined' },
  { name: 'didRenameSource', args: (a) => [a.uri('src/新.vx'), a.uri('src/另.vx')], type: 'undefined' },
  {
    name: 'complete',
    args: (a) => [a.params(6, 9, 'CompletionParams', { triggerChar: '.' })],
    type: 'CompletionResult',
    shape: {
      items: [
        {
          kind: 'number',
          label: 'string',
          detail: 'string',
          sortKey: 'string',
          symbolName: 'string',
          insertText: 'string',
          extraEdits: [EDIT],
        },
      ],
    },
  },
  {
    name: 'hover',
    args: (a) => [a.params(6, 9)],
    type: 'MarkupContent',
    shape: { kind: 'number', text: 'string' },
    check: (json) => assert.match(json.text, /方法 相加\(甲: 整数, 乙: 整数\)/),
  },
  {
    name: 'lintFile',
    args: (a) => [a.uri('src/草稿.vx')],
    type: 'LintResult',
    shape: { diagnostics: [DIAGNOSTIC] },
    filled: 'diagnostics',
  },
  { name: 'lintAll', args: () => [], type: 'LintResult', shape: { diagnostics: [DIAGNOSTIC] }, filled: 'diagnostics' },
  {
    name: 'highlight',
    args: (a) => [a.uri('src/主窗口.vx')],
    type: 'HighlightResult',
    shape: { highlights: [{ range: RANGE, kind: 'number', tags: ['number'] }] },
    filled: 'highlights',
  },
  {
    name: 'format',
    args: (a) => [a.uri('src/计算器.vx')],
    type: 'FormattingResult',
    shape: { edits: [EDIT] },
    filled: 'edits',
  },
  {
    name: 'sourceElements',
    args: (a) => [a.uri('src/主窗口.vx')],
    type: 'SourceElementsResult',
    shape: { elements: [SOURCE_ELEMENT] },
    check: (json) => {
      assert.deepEqual(
        json.elements.map((e) => e.element.name),
        ['主窗口'],
      );
      assert.deepEqual(
        json.elements[0].children.map((e) => e.element.name),
        ['开关', '算器', '启动'],
      );
    },
  },
  {
    name: 'workspaceElements',
    args: () => ['相'],
    type: 'WorkspaceElementsResult',
    shape: { elements: map([ELEMENT_INFO]) },
    check: (json) =>
      assert.deepEqual(
        json.elements['file:///src/计算器.vx'].map((e) => e.name),
        ['相加'],
      ),
  },
  {
    name: 'signatureHelp',
    args: (a) => [a.params(6, 13, 'SignatureHelpParams', { triggerChar: ',' })],
    type: 'SignatureHelpResult',
    shape: { signature: 'string', activeParameter: 'string' },
    check: (json) => assert.match(json.signature, /^相加\(甲: 整数, 乙: 整数\)/),
  },
  {
    name: 'findDefinition',
    args: (a) => [a.params(6, 9)],
    type: 'DefinitionResult',
    shape: { identifierRange: RANGE, location: LOCATION },
    check: (json) =>
      assert.deepEqual([json.location.uri, json.location.range.start.line], ['file:///src/计算器.vx', 3]),
  },
  {
    name: 'findReferences',
    args: (a) => [a.params(6, 9)],
    type: 'ReferenceResult',
    shape: { identifierRange: RANGE, locations: [LOCATION] },
    check: (json) =>
      assert.deepEqual(
        json.locations.map((l) => l.range.start.line),
        [5, 6],
      ),
  },
  {
    name: 'prepareRename',
    args: (a) => [a.params(6, 9)],
    type: 'RenameSymbolInfo',
    shape: { name: 'string', range: RANGE, kind: 'number' },
    check: (json) => assert.equal(json.name, '相加'),
  },
  {
    name: 'rename',
    args: (a) => [a.params(6, 9), '求和'],
    type: 'RenameResult',
    shape: { projectEdit: { fileEdits: [{ uri: 'string', edits: [EDIT] }] } },
    check: (json) =>
      assert.deepEqual(json.projectEdit.fileEdits.map((f) => f.uri).sort(), [
        'file:///src/主窗口.vx',
        'file:///src/计算器.vx',
      ]),
  },
  {
    name: 'smartEnter',
    args: (a) => [a.params(1, 15)],
    type: 'SmartEnterResult',
    shape: { kind: 'number', range: RANGE, replaceFormat: 'string', enums: ['string'], isTrue: 'boolean' },
  },
  {
    name: 'generateEvent',
    args: (a) => [a.params(2, 4)],
    type: 'CodeActionResult',
    shape: { actions: [{ title: 'string', edits: [EDIT] }] },
    filled: 'actions',
  },
  {
    name: 'parseKVLEntity',
    args: () => ['{线性布局, 名称="根", @外边距=-5, {按钮, 名称="确定", 宽度=120}}'],
    type: 'KVLParsingResult',
    shape: { root: KVL_ENTITY, diagnostics: [DIAGNOSTIC] },
    check: (json) => {
      assert.deepEqual(json.diagnostics, []);
      assert.deepEqual(json.root.properties[0].propValue.value, -5);
      assert.equal(json.root.children[0].nameProp.propValue.value, '确定');
    },
  },
  // The layout designer answers for the Android target only: on this project every answer is empty
  // (layout.test.mjs has an Android project).
  {
    name: 'supportUIBinding',
    args: (a) => [a.params(1, 2), a.record('UIBindingSupportInfo')],
    type: 'undefined',
  },
  { name: 'getUIBindings', args: (a) => [a.params(1, 2), M.KVLSerializeFormat.KVL_FORMAT], type: 'string' },
  {
    name: 'editUIBindings',
    args: (a) => [a.params(1, 2), '{线性布局, 名称="根"}', M.KVLSerializeFormat.KVL_FORMAT],
    type: 'UIBindingEditResult',
    shape: { edits: [EDIT] },
    check: (json) => assert.deepEqual(json.edits, []),
  },
  {
    name: 'scanUIClasses',
    args: () => [],
    type: 'ViewClassInfoResult',
    shape: { viewClasses: [VIEW_CLASS], basicProperties: [VIEW_PROPERTY] },
    check: (json) => assert.deepEqual(json, { basicProperties: [], viewClasses: [] }),
  },
  { name: 'cancel', args: () => [], type: 'undefined' },
];
const statics = [
  { name: 'formatText', args: () => ['类 甲\n  变量 乙 : 整数\n结束 类\n'], type: 'string' },
  { name: 'newLine', args: (a) => ['方法 甲()\n\t如果 真 则', a.position(1, 7)], type: 'string' },
  { name: 'indentAdvance', args: () => ['方法 甲()', 3], type: 'number' },
];

const embindMembers = new Set(['constructor', 'delete', 'clone', 'isDeleted', 'isAliasOf', 'deleteLater']);
const bound = (row) => typeof M.IDEService.prototype[row.name] === 'function';
const boundStatic = (row) => typeof M.IDEService[row.name] === 'function';

// Factories of arguments; every handle they make is released by `done`.
function argumentFactory() {
  const handles = [];
  const keep = (handle) => (handles.push(handle), handle);
  const a = {
    uri: (path) => keep(M.Uri.fromString('file:///' + path)),
    sources: () => keep(h.sourceList(project)),
    position(line, column) {
      const position = keep(new M.Position());
      position.line = line;
      position.column = column;
      return position;
    },
    params(line, column, kind = 'CompletionParams', members = {}) {
      const params = keep(new M[kind]());
      params.uri = a.uri(main.slice('file:///'.length));
      params.position = a.position(line, column);
      Object.assign(params, members);
      return params;
    },
    record: (kind) => keep(new M[kind]()),
    change() {
      const change = keep(new M.TextChange());
      change.newText = '';
      return change;
    },
    done: () =>
      handles
        .splice(0)
        .reverse()
        .forEach((handle) => handle.delete()),
  };
  return a;
}

function openProject() {
  const service = h.newService();
  const a = argumentFactory();
  service.compileSources(a.sources());
  a.done();
  return service;
}

// Calls `row` on `service` and answers the plain JSON of its result (null for results without toJson); the
// result is released.
function callRow(service, row) {
  const a = argumentFactory();
  try {
    const result = service[row.name](...row.args(a));
    if (result === undefined || typeof result !== 'object') return result;
    return release(JSON.parse(result.toJson()), result);
  } finally {
    a.done();
  }
}

// Every method bound on the class has a row in `rows` and a declaration in the class's interface of
// libvoxc.d.ts.
function checkRowsAndDeclarations(className, rows) {
  const declarations = readFileSync(new URL('./libvoxc.d.ts', import.meta.url), 'utf8');
  const body = declarations.slice(declarations.indexOf(`export interface ${className} extends`));
  const declared = new Set([...body.slice(0, body.indexOf('\n}\n')).matchAll(/^ {2}(\w+)\(/gm)].map((m) => m[1]));
  const named = new Set(rows.map((row) => row.name));
  for (const name of Object.getOwnPropertyNames(M[className].prototype)) {
    if (embindMembers.has(name)) continue;
    assert.ok(named.has(name), `${className}.${name} is bound: add its row to contract.test.mjs`);
    assert.ok(declared.has(name), `${className}.${name} is bound but not declared in libvoxc.d.ts`);
  }
}

describe('every IDEService request', () => {
  test('has a row here and a declaration in libvoxc.d.ts', () => {
    checkRowsAndDeclarations('IDEService', requests);
    for (const row of statics) assert.ok(boundStatic(row), `IDEService.${row.name}`);
  });

  for (const row of [...requests, ...statics]) {
    const isStatic = statics.includes(row);
    test(`${row.name} answers ${row.type}${row.shape ? ' with its JSON' : ''}`, () => {
      assert.ok(isStatic ? boundStatic(row) : bound(row), `${row.name} is bound`);
      const service = row.fresh || isStatic ? h.newService() : openProject();
      const a = argumentFactory();
      try {
        const result = isStatic ? M.IDEService[row.name](...row.args(a)) : service[row.name](...row.args(a));
        if (!M[row.type]) {
          assert.equal(typeof result, row.type);
          return;
        }
        assert.ok(result instanceof M[row.type], `${row.name} answers a ${row.type}`);
        const json = JSON.parse(result.toJson());
        checkShape(json, row.shape, row.type);
        // The bound members hold what the JSON shows.
        for (const [member, shape] of Object.entries(row.shape)) {
          if (!Array.isArray(shape)) continue;
          const list = result[member];
          assert.equal(list.size(), json[member].length, `${row.type}.${member}`);
          list.delete();
        }
        if (row.filled) assert.ok(json[row.filled].length > 0, `${row.name} on the fixture fills ${row.filled}`);
        row.check?.(json);
        result.delete();
      } finally {
        a.done();
        service.delete();
      }
    });
  }
});

// Every binding of the source compiler, called on a fresh compiler; a binding without its row fails.
const compilerBindings = [
  { name: 'setTaskListener', call: (c) => c.setTaskListener({ onTaskBegin() {} }), type: 'undefined' },
  { name: 'setDiagnosticHandler', call: (c) => c.setDiagnosticHandler({ report() {} }), type: 'undefined' },
  { name: 'compileFiles', call: (c) => c.compileFiles([]), type: 'boolean' },
  {
    name: 'compileSources',
    call: (c) => {
      const a = argumentFactory();
      try {
        return c.compileSources(a.sources());
      } finally {
        a.done();
      }
    },
    type: 'boolean',
  },
];

describe('every Compiler binding', () => {
  test('has a row here and a declaration in libvoxc.d.ts', () =>
    checkRowsAndDeclarations('Compiler', compilerBindings));

  for (const row of compilerBindings) {
    test(`${row.name} answers ${row.type}`, () => {
      const options = new M.Options();
      options.logLevel = M.LogLevel.ERROR;
      const context = new M.Context(options);
      const compiler = new M.Compiler(context);
      try {
        compiler.setDiagnosticHandler({});
        const result = row.call(compiler);
        assert.equal(typeof result, row.type);
        assert.throws(() => compiler[row.name](), { name: 'BindingError' }, `${row.name} without its argument`);
      } finally {
        release(null, compiler, context, options);
      }
    });
  }
});

describe('arguments', () => {
  test('a wrong number of arguments or a plain text for a Uri or parameter record throws; the service is unchanged', () => {
    const service = openProject();
    const state = () =>
      JSON.stringify([
        callRow(
          service,
          requests.find((r) => r.name === 'lintAll'),
        ),
        callRow(
          service,
          requests.find((r) => r.name === 'format'),
        ),
      ]);
    const before = state();
    const a = argumentFactory();
    let checked = 0;
    for (const row of requests.filter(bound)) {
      const args = row.args(a);
      assert.throws(() => service[row.name](...args, args[0]), { name: 'BindingError' }, `${row.name} with one more`);
      if (args.length > 0)
        assert.throws(() => service[row.name](...args.slice(1)), { name: 'BindingError' }, `${row.name} with one less`);
      const at = args.findIndex((arg) => arg instanceof M.Uri || arg instanceof M.CursorParams);
      if (at >= 0) {
        const wrong = [...args];
        wrong[at] = main; // the address text, or a plain object instead of the parameters
        assert.throws(() => service[row.name](...wrong), { name: 'BindingError' }, `${row.name} with a text`);
        if (args[at] instanceof M.CursorParams) {
          wrong[at] = { uri: main, position: { line: 6, column: 9 } };
          assert.throws(() => service[row.name](...wrong), { name: 'BindingError' }, `${row.name} with an object`);
        }
        ++checked;
      }
    }
    assert.ok(checked >= 6, `${checked} requests take a Uri or parameters`);
    // Enumerations, integers and the list of paths are converted as strictly.
    const position = a.position(0, 0);
    assert.throws(() => (position.line = -1), TypeError);
    assert.throws(() => M.IDEService.indentAdvance('方法 甲()', '3'), TypeError);
    assert.throws(() => service.compileFiles('/p/src/甲.vx'), /array of path strings/);
    assert.throws(() => service.compileFiles(['/p/甲.vx', 42]), /element 1 is not a path string/);
    const options = new M.Options();
    assert.throws(() => (options.logLevel = 2), { name: 'BindingError' });
    assert.throws(() => (options.platform = M.LogLevel.ERROR), { name: 'BindingError' });
    assert.throws(() => new M.IDEService(null), /null is not a valid Context/);
    options.delete();
    a.done();
    assert.equal(state(), before);
    service.delete();
  });

  test('the source notifications take effect on the documents of the service', () => {
    const service = openProject();
    const a = argumentFactory();
    const lint = (path) => h.records(service.lintFile(a.uri(path))).map((d) => d.key);

    service.didCreateSource(a.uri('src/新.vx'), '类 新\n\t方法 (\n结束 类\n');
    assert.ok(lint('src/新.vx').includes('parse.method.expected.name'));
    service.didChangeSource(a.uri('src/新.vx'), '类 新\n\t方法 打开()\n\t结束 方法\n结束 类\n');
    assert.deepEqual(lint('src/新.vx'), []);
    // Take out the ")" of 打开(): line 1, columns 6 to 7.
    const change = a.change();
    const range = change.range;
    const start = range.start;
    const end = range.end;
    start.line = end.line = 1;
    start.column = 6;
    end.column = 7;
    range.start = start;
    range.end = end;
    change.range = range;
    release(null, end, start, range);
    service.didChangeSourceIncremental(a.uri('src/新.vx'), change);
    assert.ok(lint('src/新.vx').length > 0);
    // lintFile recompiles the document under its address; an address without one has no diagnostics.
    service.didRenameSource(a.uri('src/新.vx'), a.uri('src/另.vx'));
    assert.ok(lint('src/另.vx').length > 0);
    assert.deepEqual(lint('src/新.vx'), []);
    service.didDeleteSource(a.uri('src/另.vx'));
    assert.deepEqual(lint('src/另.vx'), []);
    assert.equal(service.cancel(), undefined);
    a.done();
    service.delete();
  });

  // Stretches as the editor reports them, each in the text the one before it left: a value typed over, a line
  // with a character outside the Basic Multilingual Plane put in, keys typed and two of them taken back, a line
  // break typed and a stretch across it taken out. Leaving out any one of them changes the diagnostics.
  const stretches = [
    [1, 15, 1, 16, '1'],
    [4, 0, 4, 0, '\t变量 𠀀字 : 整数 = 假\n'],
    ...[0, 1, 2].map((k) => [6, 21 + k, 6, 21 + k, '乙']),
    ...[2, 1].map((k) => [6, 21 + k, 6, 22 + k, '']),
    [6, 15, 6, 15, '\n\t\t'],
    [7, 12, 8, 3, ''],
  ].map(([startLine, startCol, endLine, endCol, newText]) => ({ startLine, startCol, endLine, endCol, newText }));

  test("a pause's stretches in one didChangeSourceEdits give the diagnostics of the same stretches one by one", () => {
    const lintAfter = (apply) => {
      const service = openProject();
      const uri = M.Uri.fromString(main);
      apply(service, uri);
      const found = h.records(service.lintFile(uri));
      // A source the service does not hold is made of the first stretch's text, as one notice at a time makes it.
      const fresh = M.Uri.fromString('file:///src/新.vx');
      apply(service, fresh);
      const made = h.records(service.lintFile(fresh));
      release(null, fresh, uri, service);
      return { found, made };
    };
    const oneByOne = lintAfter((service, uri) => {
      for (const { startLine, startCol, endLine, endCol, newText } of stretches) {
        const change = new M.TextChange();
        const range = change.range;
        const [start, end] = [range.start, range.end];
        [start.line, start.column, end.line, end.column] = [startLine, startCol, endLine, endCol];
        [range.start, range.end] = [start, end];
        change.range = range;
        change.newText = newText;
        service.didChangeSourceIncremental(uri, change);
        release(null, end, start, range, change);
      }
    });
    const batched = lintAfter((service, uri) => {
      const { ranges, texts } = pageRecords.packedEdits(stretches);
      service.didChangeSourceEdits(uri, ranges, texts);
    });
    // Findings after the inserted line, at ranges the stretches before them moved.
    assert.ok(
      oneByOne.found.some((d) => d.startLine > 6),
      JSON.stringify(oneByOne.found),
    );
    assert.ok(oneByOne.made.length > 0);
    assert.deepEqual(batched, oneByOne);
  });

  test('didChangeSourceEdits with lengths that do not fit its texts throws and changes nothing', () => {
    const service = openProject();
    const uri = M.Uri.fromString(main);
    const lint = () => h.records(service.lintFile(uri));
    const before = lint();
    for (const [ranges, texts, error] of [
      [[1, 15, 1, 16, 2], '1', /shorter/],
      [[1, 15, 1, 16, 1], '12', /longer/],
      [[1, 15, 1, 16, 1, 0], '1', /five numbers/],
      // Half of a character outside the Basic Multilingual Plane.
      [[1, 15, 1, 16, 1], '𠀀', /shorter/],
    ])
      assert.throws(() => service.didChangeSourceEdits(uri, ranges, texts), error);
    assert.deepEqual(lint(), before);
    release(null, uri, service);
  });
});

describe('records and lists', () => {
  test('a record member read is a copy; assigning it back replaces the member', () => {
    const service = openProject();
    const a = argumentFactory();
    const lint = service.lintFile(a.uri('src/草稿.vx'));
    const list = lint.diagnostics;
    const count = list.size();
    list.add(list.get(0));
    assert.equal(release(lint.diagnostics.size(), lint.diagnostics), count);
    const first = list.get(0);
    first.message = '改过';
    assert.notEqual(release(list.get(0).message, list.get(0)), '改过');
    list.set(0, first);
    lint.diagnostics = list;
    const back = lint.diagnostics;
    assert.equal(back.size(), count + 1);
    assert.equal(release(back.get(0).message, back.get(0)), '改过');
    assert.equal(JSON.parse(lint.toJson()).diagnostics[0].message, '改过');

    const smart = service.smartEnter(a.params(1, 15));
    const range = smart.range;
    const start = range.start;
    start.line = 40;
    assert.equal(release(smart.range.start.line, smart.range.start, smart.range), 1);
    range.start = start;
    smart.range = range;
    assert.equal(JSON.parse(smart.toJson()).range.start.line, 40);
    // The parameters a request takes are the script's own: the request works on a copy.
    const params = a.params(1, 15);
    release(null, service.smartEnter(params));
    assert.equal(release(params.position.line, params.position), 1);
    release(null, start, range, smart, back, first, list, lint);
    a.done();
    service.delete();
  });

  test('every list: get past the end throws RangeError "vector", set past the end changes nothing', () => {
    const a = argumentFactory();
    const made = [];
    const make = (Class) => (made.push(new M[Class]()), made[made.length - 1]);
    const elements = {
      UriList: () => a.uri('a.vx'),
      DiagnosticList: null, // no constructor: taken from a lint result below
      TextEditList: () => make('TextEdit'),
      CompletionItemList: null, // no constructor
      LocationList: () => make('Location'),
      ElementTagList: () => M.ElementTag.STATIC,
      SemanticHighlightList: () => make('SemanticHighlight'),
      ElementInfoList: () => make('ElementInfo'),
      SourceElementList: () => make('SourceElement'),
      CodeActionList: () => make('CodeAction'),
      ViewEditablePropertyList: () => make('ViewEditableProperty'),
      ViewClassInfoList: () => make('ViewClassInfo'),
      SourceList: () => (made.push(M.defineSource('file:///a.vx', '')), made[made.length - 1]),
      StringList: () => '甲',
    };
    for (const [name, element] of Object.entries(elements)) {
      const list = new M[name]();
      assert.throws(
        () => list.get(0),
        (e) => e instanceof RangeError && e.message === 'vector',
        name,
      );
      if (element) {
        list.add(element());
        list.set(1, element());
        list.set(7, element());
        assert.equal(list.size(), 1, name);
        assert.throws(() => list.get(1), RangeError, name);
        const got = list.get(0);
        if (got && typeof got.delete === 'function') got.delete();
      }
      list.delete();
    }
    const map = new M.ProjectEditMap();
    assert.throws(() => map.get(a.uri('a.vx')), { name: 'RangeError', message: 'unordered_map::at: key not found' });
    map.delete();
    const parsed = new M.KVLParsingResult();
    assert.equal(parsed.root, null);
    assert.equal(parsed.toJson(), '{"diagnostics":[],"root":null}');
    assert.throws(() => parsed.diagnostics.get(0), RangeError);
    parsed.delete();
    const sources = new M.SourceList();
    assert.throws(() => sources.add(null), /null is not a valid list element/);
    assert.equal(sources.size(), 0);
    sources.delete();
    made.forEach((handle) => handle.delete());
    a.done();
  });
});

describe('memory', () => {
  test('the heap stays flat over 1,000 mixed requests when the script deletes its handles', () => {
    const service = openProject();
    const rows = requests.filter((row) => bound(row) && !['compileSources', 'compileFiles'].includes(row.name));
    const run = (i) => {
      callRow(service, rows[i % rows.length]);
      const text = statics[i % statics.length];
      const a = argumentFactory();
      M.IDEService[text.name](...text.args(a));
      a.done();
    };
    const meter = h.heapMeter();
    for (let i = 0; i < 200; ++i) run(i); // warm up: the tables reach their size
    const heap = M.HEAP8.length;
    const used = meter.inUse();
    for (let i = 0; i < 1000; ++i) run(i);
    assert.equal(M.HEAP8.length, heap);
    assert.ok(meter.inUse() - used < 1000, `${meter.inUse() - used} bytes more in use`);
    meter.done();
    service.delete();
  });
});

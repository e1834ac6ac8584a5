// Layout text read through the emcc-built module: parseKVLEntity's entity and reports, the JSON that a
// script reads of an entity, and the layout designer's requests on a project of the Android fixture library.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { moduleHelpers, release } from './helpers.mjs';
import { fixturesDir, loadModule } from './module.mjs';

let M, h, service;
before(async () => {
  M = await loadModule({ print: () => {}, printErr: () => {} });
  h = moduleHelpers(M);
  service = h.newService();
});
after(() => service.delete());

// The entity's JSON without ranges, and the keys and messages of the reports.
function parse(text) {
  const result = service.parseKVLEntity(text);
  const json = JSON.parse(result.toJson());
  result.delete();
  const strip = (value) =>
    Array.isArray(value)
      ? value.map(strip)
      : value && typeof value === 'object'
        ? Object.fromEntries(Object.entries(value).flatMap(([k, v]) => (k === 'range' ? [] : [[k, strip(v)]])))
        : value;
  return { root: strip(json.root), reports: json.diagnostics.map((d) => [d.key, d.message]) };
}

const property = (name, value, isAt = false) => ({
  propName: { name },
  propValue: value === undefined ? null : { value },
  isAt,
});

test('layout texts give their entities and reports', () => {
  const cases = [
    { text: '', root: null, reports: [] },
    { text: '\n  // 空布局\n', root: null, reports: [] },
    {
      text: '{按钮, 名称="确定", 宽度=-5, 高度=-2.5, @外边距=3, 可见=真}',
      root: {
        class: { className: '按钮' },
        nameProp: property('名称', '确定'),
        properties: [property('宽度', -5), property('高度', -2.5), property('外边距', 3, true), property('可见', true)],
        children: [],
      },
      reports: [],
    },
    {
      // Escapes are read as the language reads string literals: quotes, backslashes, tabs, line breaks.
      text: '{标签, 标题="他说\\"好\\"\\t路径 C:\\\\目录\\n第二行"}',
      root: {
        class: { className: '标签' },
        nameProp: null,
        properties: [property('标题', '他说"好"\t路径 C:\\目录\n第二行')],
        children: [],
      },
      reports: [],
    },
    {
      text: '{按钮, 宽度}',
      root: { class: { className: '按钮' }, nameProp: null, properties: [property('宽度')], children: [] },
      reports: [['parse.kvl.property.invalid', '错误的属性表达']],
    },
    {
      text: '{线性布局, {按钮, 宽度=}, 标题=-"文"',
      root: {
        class: { className: '线性布局' },
        nameProp: null,
        properties: [property('标题')],
        children: [{ class: { className: '按钮' }, nameProp: null, properties: [property('宽度')], children: [] }],
      },
      reports: [
        ['parse.kvl.property.value.missed', '组件属性不能为空值'],
        ['parse.kvl.property.value.invalid', '组件属性只能为常量值'],
        ['parse.expected.rbrace', "此处需要'}'"],
      ],
    },
  ];
  for (const c of cases) assert.deepEqual(parse(c.text), { root: c.root, reports: c.reports }, c.text);
});

test('an entity is a shared handle that outlives its result, and a new one is empty', () => {
  const result = service.parseKVLEntity('{按钮,\n\t宽度=1}');
  const root = result.root;
  result.delete();
  const json = JSON.parse(release(root.toJson(), root));
  assert.deepEqual(json.range, { start: { line: 0, column: 0 }, end: { line: 1, column: 6 } });
  assert.deepEqual(json.properties[0].propValue.range.start, { line: 1, column: 4 });

  const empty = new M.KVLEntity();
  assert.equal(
    release(empty.toJson(), empty),
    '{"children":[],"class":null,"nameProp":null,"properties":[],' +
      '"range":{"end":{"column":0,"line":0},"start":{"column":0,"line":0}}}',
  );
});

// ---- the layout designer

const androidLibrary = join(fixturesDir, 'android', '安卓基本库');
const windowPath = 'src/设置窗口.vx';
const windowText =
  '包名 示例.安卓\n类 设置窗口 : 安卓窗口\n' +
  '\t@组件配置(根布局 = 真, {竖排 = 真, 宽度 = 320})\n\t变量 根 : 线性布局\n' +
  '\t@布局配置("父布局 = 根, 文字 = [[路径 C:\\目录]], @外边距 = -4")\n\t变量 确定 : 按钮\n' +
  '结束 类\n';

// An IDE service for the Android target over the fixture library and the window.
function androidService() {
  const options = new M.Options();
  options.ideMode = true;
  options.platform = M.TargetPlatform.ANDROID;
  options.logLevel = M.LogLevel.WARNING;
  const context = new M.Context(options);
  const ide = new M.IDEService(context);
  release(null, options, context);
  const sources = new M.SourceList();
  const files = Object.fromEntries(
    readdirSync(androidLibrary)
      .filter((n) => n.endsWith('.vx'))
      .map((n) => [`基本库/${n}`, readFileSync(join(androidLibrary, n), 'utf8')]),
  );
  for (const [path, text] of Object.entries({ ...files, [windowPath]: windowText })) {
    const source = M.defineSource('file:///' + path, text);
    sources.add(source);
    source.delete();
  }
  assert.equal(ide.compileSources(sources), true);
  sources.delete();
  return ide;
}

// Cursor parameters on a line of the window (released by the caller).
function cursor(line) {
  const params = new M.CompletionParams();
  const uri = M.Uri.fromString('file:///' + windowPath);
  const position = new M.Position();
  position.line = line;
  params.uri = uri;
  params.position = position;
  release(null, uri, position);
  return params;
}

// The edits applied to a text as the editor applies them (columns in code points), from the last one back.
function applyEdits(text, edits) {
  const lines = text.split('\n').map((line) => Array.from(line));
  const offset = ({ line, column }) =>
    lines.slice(0, line).reduce((n, l) => n + l.length + 1, 0) + Math.min(column, lines[line]?.length ?? 0);
  const chars = Array.from(text);
  const spans = edits.map((e) => [offset(e.range.start), offset(e.range.end), e.newText]).sort((a, b) => b[0] - a[0]);
  for (const [start, end, newText] of spans) chars.splice(start, end - start, ...Array.from(newText));
  return chars.join('');
}

test('the layout designer reads, replaces and lists layouts of an Android window', () => {
  const ide = androidService();
  const params = cursor(3);
  const { KVL_FORMAT, JSON_FORMAT } = M.KVLSerializeFormat;

  const info = new M.UIBindingSupportInfo();
  ide.supportUIBinding(params, info);
  assert.deepEqual([info.isSupport, JSON.parse(info.toJson()).element.name], [true, '设置窗口']);
  info.delete();

  const layout = ide.getUIBindings(params, KVL_FORMAT);
  assert.equal(
    layout,
    '\n{\n\t线性布局,\n\t名称="根",\n\t竖排=真,\n\t宽度=320,' +
      '\n\t{\n\t\t按钮,\n\t\t名称="确定",\n\t\t文字="路径 C:\\\\目录",\n\t\t@外边距=-4,\n\t}\n}',
  );
  // Written back through JSON with a text that needs escapes, and read again: the same layout.
  const json = JSON.parse(ide.getUIBindings(params, JSON_FORMAT));
  json.children[0].properties[0].propValue.value = '他说"好" \\ 完';
  const edit = ide.editUIBindings(params, JSON.stringify(json), JSON_FORMAT);
  const edits = JSON.parse(edit.toJson()).edits;
  edit.delete();
  assert.equal(edits.length, 2, 'the two layout variables go as one stretch, the new ones come in one');
  const text = applyEdits(windowText, edits);
  const uri = M.Uri.fromString('file:///' + windowPath);
  ide.didChangeSource(uri, text);
  assert.deepEqual(h.records(ide.lintFile(uri)), [], text);
  uri.delete();
  assert.equal(ide.getUIBindings(params, KVL_FORMAT), layout.replace('"路径 C:\\\\目录"', '"他说\\"好\\" \\\\ 完"'));

  // A layout that cannot be read changes nothing.
  for (const [bad, format] of [
    ['{"class": 5}', JSON_FORMAT],
    ['not json', JSON_FORMAT],
    ['{线性布局, 宽度', KVL_FORMAT],
  ]) {
    const none = ide.editUIBindings(params, bad, format);
    assert.equal(none.edits.size(), 0, bad);
    none.delete();
  }

  const classes = ide.scanUIClasses();
  const found = JSON.parse(classes.toJson());
  classes.delete();
  assert.deepEqual(
    found.basicProperties.map((p) => p.name),
    ['宽度', '高度'],
  );
  const linear = found.viewClasses.find((c) => c.name === '岚枢.组件.线性布局');
  assert.deepEqual(
    [linear.isContainer, linear.containerProperties],
    [true, [{ mangledName: '外边距', name: '外边距', type: '整数' }]],
  );
  params.delete();
  ide.delete();
});

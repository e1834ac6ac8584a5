// Layout text read through the emcc-built module: parseKVLEntity's entity and reports, and the JSON that a
// script reads of an entity.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { moduleHelpers, release } from './helpers.mjs';
import { loadModule } from './module.mjs';

let M, service;
before(async () => {
  M = await loadModule({ print: () => {}, printErr: () => {} });
  service = moduleHelpers(M).newService();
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

import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { moduleHelpers } from './helpers.mjs';
import { loadModule } from './module.mjs';

let M, newService, sourceList, withUri;
before(async () => {
  M = await loadModule({ print: () => {}, printErr: () => {} });
  ({ newService, sourceList, withUri } = moduleHelpers(M));
});

const files = {
  'src/按钮.vx':
    '包名 示例\n类 计数按钮 : 可视化组件\n\t@静态\n\t变量 总数 : 整数\n\t方法 加(步长 : 整数)\n\t\t总数 = 总数 + 步长\n\t结束 方法\n结束 类\n',
  'src/窗.vx': '包名 示例\n类 主窗 : 窗口\n\t变量 按钮1 : 计数按钮\n\t事件 按钮1 : 创建完毕()\n\t结束 事件\n结束 类\n',
};

function compiledService() {
  const service = newService();
  const list = sourceList(files);
  service.compileSources(list);
  list.delete();
  return service;
}

describe('element requests in the module', () => {
  test('highlight gives kinds and tags through the bound lists and the same in JSON', () => {
    const service = compiledService();
    withUri('file:///src/按钮.vx', (uri) => {
      const result = service.highlight(uri);
      const list = result.highlights;
      const bound = [];
      for (let i = 0; i < list.size(); ++i) {
        const h = list.get(i);
        const range = h.range;
        const start = range.start;
        const tags = h.tags;
        const tagValues = [];
        for (let j = 0; j < tags.size(); ++j) tagValues.push(tags.get(j).value);
        bound.push([start.line, start.column, h.kind.value, tagValues]);
        for (const handle of [tags, start, range, h]) handle.delete();
      }
      const { ANNOTATION, CLASS, VARIABLE, COMMON_METHOD, PARAMETER } = M.ElementKind;
      const STATIC = M.ElementTag.STATIC.value;
      assert.deepEqual(bound, [
        [1, 2, CLASS.value, []],
        [1, 9, CLASS.value, []], // 可视化组件
        [3, 4, VARIABLE.value, [STATIC]], // a declaration's name comes before its annotations
        [2, 2, ANNOTATION.value, []],
        [3, 9, CLASS.value, []], // 整数
        [4, 4, COMMON_METHOD.value, []],
        [4, 6, PARAMETER.value, []],
        [4, 11, CLASS.value, []],
        [5, 2, VARIABLE.value, [STATIC]],
        [5, 7, VARIABLE.value, [STATIC]],
        [5, 12, VARIABLE.value, []], // the parameter's use
      ]);
      const json = JSON.parse(result.toJson());
      assert.deepEqual(
        json.highlights.map((h) => [h.range.start.line, h.range.start.column, h.kind, h.tags]),
        bound,
      );
      for (const handle of [list, result]) handle.delete();
    });
    service.delete();
  });

  test('sourceElements nests members under their class; workspaceElements groups by URI in JSON', () => {
    const service = compiledService();
    withUri('file:///src/窗.vx', (uri) => {
      const result = service.sourceElements(uri);
      const json = JSON.parse(result.toJson());
      assert.deepEqual(
        json.elements.map((e) => [
          e.element.name,
          e.element.detail,
          e.children.map((c) => [c.element.kind, c.element.name]),
        ]),
        [
          [
            '主窗',
            '示例',
            [
              [M.ElementKind.VARIABLE.value, '按钮1'],
              [M.ElementKind.EVENT.value, '按钮1:创建完毕'],
            ],
          ],
        ],
      );
      const top = result.elements;
      assert.equal(top.size(), 1);
      const first = top.get(0);
      const element = first.element;
      assert.equal(element.name, '主窗');
      for (const handle of [element, first, top, result]) handle.delete();
    });

    const found = service.workspaceElements('按钮');
    const byUri = JSON.parse(found.toJson()).elements;
    assert.deepEqual(Object.fromEntries(Object.entries(byUri).map(([uri, infos]) => [uri, infos.map((i) => i.name)])), {
      'file:///src/按钮.vx': ['计数按钮'],
      'file:///src/窗.vx': ['按钮1', '按钮1:创建完毕'],
    });
    found.delete();
    const none = service.workspaceElements('');
    assert.equal(none.toJson(), '{"elements":{}}');
    none.delete();
    assert.throws(() => service.highlight('file:///src/按钮.vx'), { name: 'BindingError' });
    service.delete();
  });
});

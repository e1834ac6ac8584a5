import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { moduleHelpers, pageRecords, release } from './helpers.mjs';
import { loadModule } from './module.mjs';

let M, h;
before(async () => {
  M = await loadModule({ print: () => {}, printErr: () => {} });
  h = moduleHelpers(M);
});

const program =
  '类 账户\n' +
  '\t变量 流水 : 整数[]\n' +
  '\t方法 存入(金额 : 小数)\n' +
  '\t\t变量 本次金额 = 金额\n' +
  '\t\t调试输出(本次)\n' +
  '\t\t调试输出(流水.长度)\n' +
  '\t结束 方法\n' +
  '结束 类\n';

// A service over the standard library and `program`, the completion of each cursor as plain items.
function completeAll(cursors) {
  const service = h.newService();
  const list = h.sourceList({ 'src/账户.vx': program });
  service.compileSources(list);
  const uri = M.Uri.fromString('file:///src/账户.vx');
  const answers = cursors.map(([line, column, trigger = '']) => {
    const params = pageRecords.cursorParams(M, uri, line, column);
    params.triggerChar = trigger;
    const result = service.complete(params);
    const items = [];
    const list = result.items;
    for (let i = 0; i < list.size(); ++i) {
      const item = list.get(i);
      const edits = item.extraEdits;
      items.push({
        kind: item.kind.value,
        label: item.label,
        detail: item.detail,
        insertText: item.insertText,
        edits: edits.size(),
      });
      edits.delete();
      item.delete();
    }
    const json = JSON.parse(result.toJson());
    release(null, list, result, params);
    return { items, json };
  });
  release(null, uri, list, service);
  return answers;
}

test('complete answers locals, the array length and the annotations; toJson holds the same items', () => {
  const [locals, length, annotations] = completeAll([
    [4, 9], // after 调试输出(本次
    [5, 12], // after 流水.长度
    [4, 9, '@'],
  ]);
  assert.deepEqual(
    locals.items.filter((i) => i.kind === M.CompletionItemKind.VARIABLE.value).map((i) => [i.label, i.detail]),
    [['本次金额', '[局] 本次金额 : 小数']],
  );
  assert.deepEqual(length.items, [{ kind: 3, label: '长度', detail: '长度 : 整数', insertText: '', edits: 1 }]);
  assert.deepEqual(length.json.items[0].extraEdits[0].newText, '长度');
  assert.deepEqual(Object.keys(length.json.items[0]), [
    'detail',
    'extraEdits',
    'insertText',
    'kind',
    'label',
    'sortKey',
    'symbolName',
  ]);
  assert.ok(annotations.items.length > 5, JSON.stringify(annotations.items));
  assert.ok(annotations.items.some((i) => i.label === '静态' && i.insertText === '静态' && i.detail === '注解属性'));
  assert.deepEqual(
    annotations.json.items.map((i) => i.label),
    annotations.items.map((i) => i.label),
  );
});

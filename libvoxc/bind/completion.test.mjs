import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { loadModule, stdlibFiles } from './module.mjs';

let M;
before(async () => {
  M = await loadModule({ print: () => {}, printErr: () => {} });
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
  const options = new M.Options();
  options.ideMode = true;
  const context = new M.Context(options);
  const service = new M.IDEService(context);
  const list = new M.SourceList();
  for (const [path, text] of Object.entries({ ...stdlibFiles(), 'src/账户.vx': program })) {
    const source = M.defineSource('file:///' + path, text);
    list.add(source);
    source.delete();
  }
  service.compileSources(list);
  const uri = M.Uri.fromString('file:///src/账户.vx');
  const answers = cursors.map(([line, column, trigger = '']) => {
    const params = new M.CompletionParams();
    params.uri = uri;
    const position = new M.Position();
    position.line = line;
    position.column = column;
    params.position = position;
    params.triggerChar = trigger;
    const result = service.complete(params);
    const items = [];
    for (let i = 0; i < result.items.size(); ++i) {
      const item = result.items.get(i);
      const edits = item.extraEdits;
      items.push({ kind: item.kind.value, label: item.label, detail: item.detail, insertText: item.insertText, edits: edits.size() });
      edits.delete();
      item.delete();
    }
    const json = JSON.parse(result.toJson());
    for (const handle of [result, position, params]) handle.delete();
    return { items, json };
  });
  for (const handle of [uri, list, service, context, options]) handle.delete();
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
  assert.deepEqual(Object.keys(length.json.items[0]), ['detail', 'extraEdits', 'insertText', 'kind', 'label', 'sortKey', 'symbolName']);
  assert.ok(annotations.items.length > 5, JSON.stringify(annotations.items));
  assert.ok(annotations.items.some((i) => i.label === '静态' && i.insertText === '静态' && i.detail === '注解属性'));
  assert.deepEqual(annotations.json.items.map((i) => i.label), annotations.items.map((i) => i.label));
});

import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { moduleHelpers, pageRecords, release } from './helpers.mjs';
import { loadModule } from './module.mjs';

let M;
let helpers;
before(async () => {
  M = await loadModule({ print: () => {}, printErr: () => {} });
  helpers = moduleHelpers(M);
});

const text = [
  '类 甲',
  '\t// 加法 <b>粗</b>',
  '\t方法 加(左 : 整数, 右 : 整数) : 整数',
  '\t\t返回 左 + 右',
  '\t结束 方法',
  '',
  '\t方法 用()',
  '\t\t加(1, 2)',
  '\t结束 方法',
  '结束 类',
  '',
].join('\n');

function compiled() {
  const service = helpers.newService();
  const list = helpers.sourceList({ 'src/甲.vx': text });
  service.compileSources(list);
  return release(service, list);
}

test('hover and signatureHelp answer the texts of the module, and their JSON parses', () => {
  const service = compiled();
  const uri = M.Uri.fromString('file:///src/甲.vx');

  const onCall = pageRecords.cursorParams(M, uri, 7, 2);
  const hover = service.hover(onCall);
  assert.equal(hover.kind.value, M.MarkupKind.MARKDOWN.value);
  const markdown =
    '**方法**\n`名称`: 加\n`属性`: `公开`\n```vexorin\n方法 加(左: 整数, 右: 整数): 整数\n```\n' +
    '`备注`: 加法 \\<b\\>粗\\<\\/b\\>';
  assert.equal(hover.text, markdown);
  assert.deepEqual(JSON.parse(hover.toJson()), { kind: 1, text: markdown });

  const onSecond = pageRecords.signatureHelpParams(M, uri, 7, 7);
  const signature = service.signatureHelp(onSecond);
  assert.deepEqual(JSON.parse(signature.toJson()), {
    signature: '加(左: 整数, 右: 整数): 整数',
    activeParameter: '右: 整数',
  });

  // Nothing found is still a record, with empty texts.
  const onKeyword = pageRecords.signatureHelpParams(M, uri, 9, 0);
  const none = service.signatureHelp(onKeyword);
  assert.deepEqual(JSON.parse(none.toJson()), { signature: '', activeParameter: '' });
  const blank = service.hover(onKeyword);
  assert.equal(blank.text, '');

  release(null, blank, none, onKeyword, signature, onSecond, hover, onCall, uri, service);
});

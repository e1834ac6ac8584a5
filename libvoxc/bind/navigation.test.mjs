// Definition, references and rename through the emcc-built module, on a two-file project.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { pageRecords } from './helpers.mjs';
import { loadModule, stdlibFiles } from './module.mjs';

let M, service;
const handles = [];
// Keeps the handle for deletion at the end and answers it.
const keep = (handle) => (handles.push(handle), handle);

const counter =
  '类 计数器\n\t变量 次数 : 整数 = 0\n\t方法 加一() : 整数\n\t\t次数 = 次数 + 1\n\t\t返回 次数\n\t结束 方法\n结束 类\n';
const program =
  '类 程序\n\t变量 计 : 计数器 = 创建 计数器()\n\t方法 跑() : 整数\n\t\t返回 计.加一() + 计.次数\n\t结束 方法\n结束 类\n';

before(async () => {
  M = await loadModule({ print: () => {}, printErr: () => {} });
  const options = keep(new M.Options());
  options.ideMode = true;
  options.logLevel = M.LogLevel.WARNING;
  service = keep(new M.IDEService(keep(new M.Context(options))));
  const list = keep(new M.SourceList());
  for (const [path, text] of Object.entries({ ...stdlibFiles(), 'src/工具.vx': counter, 'src/程序.vx': program })) {
    const source = M.defineSource('file:///' + path, text);
    list.add(source);
    source.delete();
  }
  assert.equal(service.compileSources(list), true);
});
after(() => {
  for (const handle of handles.reverse()) handle.delete();
});

function cursor(path, line, column) {
  return keep(pageRecords.cursorParams(M, keep(M.Uri.fromString('file:///' + path)), line, column));
}

const rangeOf = (range) => [range.start.line, range.start.column, range.end.line, range.end.column];

test('findDefinition leads from a use to the declaring file, and from a keyword nowhere', () => {
  const definition = keep(service.findDefinition(cursor('src/程序.vx', 3, 7))); // 计.加一: on 加一
  const json = JSON.parse(definition.toJson());
  assert.deepEqual(json.identifierRange, { start: { line: 3, column: 7 }, end: { line: 3, column: 9 } });
  assert.equal(json.location.uri, 'file:///src/工具.vx');
  assert.equal(keep(definition.location.uri).getLocalPath(), '/src/工具.vx');
  assert.equal(json.location.range.start.line, 2);

  const keyword = keep(service.findDefinition(cursor('src/程序.vx', 3, 3))); // 返回
  assert.equal(JSON.parse(keyword.toJson()).location.uri, '');
});

test('findReferences lists the uses in both files but not the declaration', () => {
  const references = keep(service.findReferences(cursor('src/工具.vx', 1, 5))); // 变量 次数
  const locations = keep(references.locations);
  const found = [];
  for (let i = 0; i < locations.size(); ++i) {
    const location = keep(locations.get(i));
    found.push(`${keep(location.uri).getLocalPath()}:${rangeOf(location.range).join(',')}`);
  }
  assert.deepEqual(found.sort(), [
    '/src/工具.vx:3,2,3,4',
    '/src/工具.vx:3,7,3,9',
    '/src/工具.vx:4,5,4,7',
    '/src/程序.vx:3,16,3,18',
  ]);
  assert.equal(JSON.parse(references.toJson()).locations.length, 4);
});

test('prepareRename and rename: the kind, and one edit list per file', () => {
  const info = keep(service.prepareRename(cursor('src/程序.vx', 1, 9))); // the type 计数器
  assert.equal(info.name, '计数器');
  assert.equal(info.kind.value, M.ElementKind.CLASS.value);
  assert.deepEqual(rangeOf(info.range), [1, 8, 1, 11]);
  JSON.parse(info.toJson());

  const renamed = keep(service.rename(cursor('src/程序.vx', 1, 9), '累加器'));
  const map = keep(renamed.projectEdit).fileEdits;
  keep(map);
  const keys = keep(map.keys());
  const perFile = {};
  for (let i = 0; i < keys.size(); ++i) {
    const uri = keep(keys.get(i));
    const edits = keep(map.get(uri));
    perFile[uri.getLocalPath()] = [];
    for (let k = 0; k < edits.size(); ++k) {
      const edit = keep(edits.get(k));
      assert.equal(edit.newText, '累加器');
      perFile[uri.getLocalPath()].push(rangeOf(edit.range));
    }
  }
  assert.deepEqual(perFile, {
    '/src/工具.vx': [[0, 2, 0, 5]],
    '/src/程序.vx': [
      [1, 8, 1, 11],
      [1, 17, 1, 20],
    ],
  });
  const json = JSON.parse(renamed.toJson());
  assert.deepEqual(json.projectEdit.fileEdits.map((f) => f.uri).sort(), ['file:///src/工具.vx', 'file:///src/程序.vx']);
  assert.throws(() => service.rename(cursor('src/程序.vx', 1, 9)), { name: 'BindingError' });
});

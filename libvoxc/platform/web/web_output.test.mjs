// The generated ES modules of the web fixture, imported by node: inheritance across packages, statics,
// arrays, events with a handler, text and number formatting, asynchronous methods run by the scheduler,
// event handlers of members and subscriptions, and default arguments print what the program means.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { buildWebFixture } from './web_fixture.mjs';

const folder = buildWebFixture();

// The lines `run` prints through console.log, until `last` is printed (asynchronous methods print after
// `run` has returned) or the time runs out.
async function printedBy(run, last, timeoutMs = 20000) {
  const printed = [];
  const log = console.log;
  let done;
  const finished = new Promise((resolve) => (done = resolve));
  console.log = (line) => {
    printed.push(line);
    if (line === last) done();
  };
  const timer = setTimeout(done, last === undefined ? 0 : timeoutMs);
  try {
    run();
    await finished;
  } finally {
    clearTimeout(timer);
    console.log = log;
  }
  return printed;
}

test('the fixture program runs as ES modules and prints its lines', async () => {
  const { 演示 } = await import(pathToFileURL(join(folder, '演示.js')).href);
  assert.deepEqual(await printedBy(() => 演示.运行()), [
    '形状的面积是6.75',
    '形状的面积是4',
    '共创建2个',
    '16',
    '[]',
    '计数变成1',
    '计数变成2',
    '假',
    '0.30000000000000004',
    '1e+21',
    '岚',
    '引号"和\\反斜杠',
  ]);
});

test('asynchronous methods, member handlers, subscriptions and default arguments do what the program says', async () => {
  const { 任务演示 } = await import(pathToFileURL(join(folder, '任务演示.js')).href);
  const printed = await printedBy(() => 任务演示.运行(), '长跑：100000');
  // Every asynchronous method returns before any of its body has run.
  assert.deepEqual(printed.slice(0, 14), [
    '已开始',
    '它说喵',
    '它说……',
    '面板收到1',
    '面板收到2',
    '真',
    '假',
    '备用收到1',
    '共收到3',
    '长30厘米',
    '长5厘米',
    // A step written negated counts down, in a loop outside asynchronous methods too.
    '隔二：6',
    '隔二：4',
    '隔二：2',
  ]);
  const of = (prefix) => printed.filter((line) => line.startsWith(prefix));
  // 跳过循环 still steps the counter, 退出循环 leaves it where it was, a finished loop leaves it at the end.
  assert.deepEqual(of('数到：'), [
    '数到：第0次，计数1',
    '数到：第2次，计数2',
    '数到：第3次，计数3',
    '数到：停在3，计数3',
    '数到：走完停在2',
  ]);
  assert.deepEqual(of('倒数：'), ['倒数：3', '倒数：2', '倒数：1']);
  // A hundred thousand awaited iterations, each a few queued segments: the stack never grows with them.
  assert.deepEqual(of('长跑：'), ['长跑：100000']);
  assert.equal(printed.length, 14 + 5 + 3 + 1);
});

// A template class of the library: the instance 列表<文本> is a module of its own under a name that is
// an identifier, and a for-each walks it through its iterator, in an asynchronous method too.
test('a list of the library is created, filled and walked by for-each loops', async () => {
  const { 名单演示 } = await import(pathToFileURL(join(folder, '名单演示.js')).href);
  assert.ok(existsSync(join(folder, '列表__文本__.js')) && existsSync(join(folder, '遍历器__文本__.js')));
  assert.deepEqual(await printedBy(() => 名单演示.运行(), '逐个：共2个'), [
    '共3个',
    '名字：甲',
    '名字：丙',
    '甲是6岁',
    '乙是5岁',
    '乙是5岁，共2人',
    '逐个：甲，计数1',
    '逐个：丙，计数2',
    '逐个：共2个',
  ]);
});

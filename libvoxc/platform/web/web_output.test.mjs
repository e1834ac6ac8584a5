// The generated ES modules of the web fixture, imported by node: inheritance across packages, statics,
// arrays, events with a handler, and text and number formatting print what the program means.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { buildWebFixture } from './web_fixture.mjs';

test('the fixture program runs as ES modules and prints its lines', async () => {
  const folder = buildWebFixture();
  const { 演示 } = await import(pathToFileURL(join(folder, '演示.js')).href);
  const printed = [];
  const log = console.log;
  console.log = (line) => printed.push(line);
  try {
    演示.运行();
  } finally {
    console.log = log;
  }
  assert.deepEqual(printed, [
    '形状的面积是6.75',
    '形状的面积是4',
    '共创建2个',
    '16',
    '[]',
    '计数变成1',
    '计数变成2',
    'false',
    '0.30000000000000004',
    '1e+21',
    '岚',
    '引号"和\\反斜杠',
  ]);
});

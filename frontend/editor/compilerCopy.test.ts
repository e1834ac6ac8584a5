import { expect, test, vi } from 'vitest';
import { linesPerTurn, pageModuleEnv, platformStdlibDir } from './compilerCopy';

test('the module’s lines of one turn reach the console as one message, in order', async () => {
  const messages: string[] = [];
  const print = linesPerTurn((text) => messages.push(text));
  print('IDEWorkspace::didChangeSource: file:///a.vx');
  print('SymbolTable::removeClassBySource, remove class: 甲');
  expect(messages).toEqual([]);
  await Promise.resolve();
  print('下一轮');
  await Promise.resolve();
  expect(messages).toEqual([
    'IDEWorkspace::didChangeSource: file:///a.vx\nSymbolTable::removeClassBySource, remove class: 甲',
    '下一轮',
  ]);
});

test.each([
  ['html', 'web'],
  ['windows', 'windows'],
  ['android', 'android/源代码'],
  ['linux', 'web'],
  ['', 'web'],
])('the page library of platform %j is in %s', (platform, folder) => {
  expect(platformStdlibDir(platform)).toBe(folder);
});

test('trace lines reach the console only while the project’s debug setting is on', async () => {
  const log = vi.spyOn(console, 'log').mockImplementation(() => {});
  const { print } = pageModuleEnv.factoryArgs!;
  pageModuleEnv.showTrace!(false);
  print!('Trace: 不该出现');
  await Promise.resolve();
  expect(log).not.toHaveBeenCalled();
  pageModuleEnv.showTrace!(true);
  print!('Trace: 出现');
  await Promise.resolve();
  expect(log).toHaveBeenCalledWith('Trace: 出现');
  log.mockRestore();
});

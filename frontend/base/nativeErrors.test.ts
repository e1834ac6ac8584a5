import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { isNativeError, isNativeErrorAbout, NATIVE_ERRORS } from './nativeErrors';

const SRC = join(import.meta.dirname, '..', '..', 'src');

// `inline constexpr std::string_view kName = "text";` of every native service's error header.
function nativeTexts(): Map<string, string> {
  const texts = new Map<string, string>();
  for (const service of readdirSync(SRC, { withFileTypes: true }).filter((e) => e.isDirectory())) {
    for (const file of readdirSync(join(SRC, service.name)).filter((f) => f.endsWith('errors.h'))) {
      const source = readFileSync(join(SRC, service.name, file), 'utf8');
      for (const m of source.matchAll(/std::string_view (k\w+) = "((?:[^"\\]|\\.)*)";/g)) texts.set(m[1], m[2]);
    }
  }
  return texts;
}

test('every native error the page tells apart is the text of the native constant it is named after', () => {
  const texts = nativeTexts();
  for (const [name, text] of Object.entries(NATIVE_ERRORS)) {
    const constant = 'k' + name[0].toUpperCase() + name.slice(1);
    expect(texts.get(constant), constant).toBe(text);
  }
});

test('a reason is the error only when it is its exact text', () => {
  expect(isNativeError('文件已存在', 'fileExists')).toBe(true);
  expect(isNativeError('目录已存在', 'fileExists')).toBe(false);
  expect(isNativeError('文件已存在: /a', 'fileExists')).toBe(false);
  expect(isNativeError(new Error('文件已存在'), 'fileExists')).toBe(false);
  expect(isNativeErrorAbout('文件不存在: /p/a.vx', 'fileMissing')).toBe(true);
  expect(isNativeErrorAbout('文件不存在', 'fileMissing')).toBe(false);
});

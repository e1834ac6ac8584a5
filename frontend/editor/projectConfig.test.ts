import { describe, expect, test } from 'vitest';
import { parseProjectConfig } from './projectConfig';

describe('vexorin.json', () => {
  test.each([
    ['{}', { packageName: '岚枢.项目', platform: 'html', debug: true }],
    [
      '{"package_name":"a.b","platform":"android","debug":false}',
      { packageName: 'a.b', platform: 'android', debug: false },
    ],
    ['{"packageName":"","package_name":"c.d"}', { packageName: 'c.d', platform: 'html', debug: true }],
    ['{"packageName":"x","package_name":"y","platform":""}', { packageName: 'x', platform: 'html', debug: true }],
    ['{"debug":null,"platform":"linux"}', { packageName: '岚枢.项目', platform: 'linux', debug: true }],
    ['{"debug":"false"}', { packageName: '岚枢.项目', platform: 'html', debug: 'false' }],
    ['{"packageName":7,"platform":["web"]}', { packageName: '岚枢.项目', platform: 'html', debug: true }],
    [
      '{"source_version":"4.6","other":1}',
      { packageName: '岚枢.项目', platform: 'html', debug: true, sourceVersion: '4.6' },
    ],
    [
      '{"sourceVersion":47,"source_version":"x"}',
      { packageName: '岚枢.项目', platform: 'html', debug: true, sourceVersion: 47 },
    ],
  ])('%s', (json, config) => {
    expect(parseProjectConfig(json)).toEqual(config);
  });

  test.each(['', 'not json', '[]', 'null', '"text"'])('%j is no configuration', (json) => {
    expect(() => parseProjectConfig(json)).toThrow();
  });
});

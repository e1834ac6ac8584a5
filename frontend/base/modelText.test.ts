import { expect, test } from 'vitest';
import { modelText } from './modelText';

test('a model’s text is built once per version and read again after every change', () => {
  let value = 'a';
  let version = 1;
  let built = 0;
  const model = { getValue: () => (built++, value), getVersionId: () => version };
  expect([modelText(model), modelText(model)]).toEqual(['a', 'a']);
  expect(built).toBe(1);
  value = 'ab';
  version++;
  expect(modelText(model)).toBe('ab');
  expect(built).toBe(2);
});

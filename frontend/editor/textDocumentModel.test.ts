import { expect, test } from 'vitest';
import { TextDocumentModel } from './textDocumentModel';

test.each([
  '',
  'one line',
  'ends in a break\n',
  'windows\r\nlines\r\n',
  '\n\n\n',
  'mixed\r\nand\nplain',
  '岚枢\t缩进\n',
])('the text %j comes back byte for byte, also after setText', (text) => {
  const model = new TextDocumentModel(text);
  expect(model.getText()).toBe(text);
  model.setText('other');
  model.setText(text);
  expect(model.getText()).toBe(text);
});

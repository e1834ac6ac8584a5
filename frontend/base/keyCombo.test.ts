import { describe, expect, test } from 'vitest';
import { comboOf, heldModifiers, type KeyPress } from './keyCombo';

const press = (key: string, mods: Partial<Omit<KeyPress, 'key'>> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  ...mods,
});
const all = { ctrlKey: true, shiftKey: true, altKey: true, metaKey: true };

describe('the text of a key combination', () => {
  test.each([
    [
      'modifiers in the order Ctrl, Shift, Alt, Meta whatever the keyboard reports',
      press('k', all),
      'Ctrl + Shift + Alt + Meta + K',
    ],
    ['a letter is written in capitals', press('s', { ctrlKey: true }), 'Ctrl + S'],
    ['Shift is applied by the layout, not undone', press('!', { shiftKey: true }), 'Shift + !'],
    ['punctuation stays as typed', press('`', { ctrlKey: true }), 'Ctrl + `'],
    ['the comma', press(',', { ctrlKey: true }), 'Ctrl + ,'],
    ['the backslash', press('\\', { altKey: true }), 'Alt + \\'],
    ['arrow keys by their direction', press('ArrowUp', { altKey: true }), 'Alt + Up'],
    ['the other arrows', press('ArrowLeft'), 'Left'],
    ['the space bar', press(' ', { ctrlKey: true }), 'Ctrl + Space'],
    ['Escape', press('Escape'), 'Esc'],
    ['Tab', press('Tab'), 'Tab'],
    ['Shift and Tab', press('Tab', { shiftKey: true }), 'Shift + Tab'],
    ['named keys as reported', press('PageDown'), 'PageDown'],
    ['function keys', press('F5', { shiftKey: true }), 'Shift + F5'],
    ['a character beyond the basic plane is one character', press('😀'), '😀'],
    ['a non-Latin letter', press('ä', { ctrlKey: true }), 'Ctrl + Ä'],
  ])('%s', (_name, p, text) => {
    expect(comboOf(p)).toBe(text);
  });

  test.each(['Control', 'Shift', 'Alt', 'Meta'])('%s alone completes nothing', (key) => {
    expect(comboOf(press(key, { ctrlKey: key === 'Control', shiftKey: key === 'Shift' }))).toBeNull();
  });

  test('the modifiers held while a modifier goes down', () => {
    expect(heldModifiers(press('Control', { ctrlKey: true }))).toEqual(['Ctrl']);
    expect(heldModifiers(press('Alt', { ctrlKey: true, altKey: true, shiftKey: true }))).toEqual([
      'Ctrl',
      'Shift',
      'Alt',
    ]);
  });
});

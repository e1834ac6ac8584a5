import { describe, expect, test } from 'vitest';
import { keyAction, type KeyPress } from './terminalKeys';

const press = (key: string, mods: string = ''): KeyPress => ({
  key,
  ctrlKey: mods.includes('ctrl'),
  shiftKey: mods.includes('shift'),
  altKey: mods.includes('alt'),
  metaKey: mods.includes('meta'),
});

describe('keys to bytes', () => {
  test.each([
    ['c', 'ctrl', { kind: 'copyOrInterrupt' }],
    ['C', 'ctrl shift', { kind: 'copy' }],
    ['v', 'ctrl', { kind: 'paste' }],
    ['V', 'ctrl shift', { kind: 'paste' }],
    ['a', 'ctrl', { kind: 'selectAll' }],
    ['Enter', '', { kind: 'send', data: '\r' }],
    ['Enter', 'ctrl', { kind: 'send', data: '\r' }],
    ['Backspace', '', { kind: 'send', data: '\x7f' }],
    ['Tab', 'shift', { kind: 'send', data: '\t' }],
    ['Escape', '', { kind: 'send', data: '\x1b' }],
    ['ArrowUp', 'shift', { kind: 'send', data: '\x1b[A' }],
    ['ArrowDown', '', { kind: 'send', data: '\x1b[B' }],
    ['ArrowRight', '', { kind: 'send', data: '\x1b[C' }],
    ['ArrowLeft', 'alt', { kind: 'send', data: '\x1b[D' }],
    ['Home', '', { kind: 'send', data: '\x1b[H' }],
    ['End', '', { kind: 'send', data: '\x1b[F' }],
    ['Insert', '', { kind: 'send', data: '\x1b[2~' }],
    ['Delete', '', { kind: 'send', data: '\x1b[3~' }],
    ['PageUp', '', { kind: 'send', data: '\x1b[5~' }],
    ['PageDown', '', { kind: 'send', data: '\x1b[6~' }],
    ['b', 'ctrl', { kind: 'send', data: '\x02' }],
    ['d', 'ctrl', { kind: 'send', data: '\x04' }],
    ['Z', 'ctrl shift', { kind: 'send', data: '\x1a' }],
    ['1', 'ctrl', { kind: 'none' }],
    ['[', 'ctrl', { kind: 'none' }],
    ['x', '', { kind: 'send', data: 'x' }],
    ['X', 'shift', { kind: 'send', data: 'X' }],
    [' ', '', { kind: 'send', data: ' ' }],
    ['岚', '', { kind: 'send', data: '岚' }],
    ['x', 'alt', { kind: 'none' }],
    ['x', 'meta', { kind: 'none' }],
    ['F5', '', { kind: 'none' }],
    ['Process', '', { kind: 'none' }],
    ['Shift', 'shift', { kind: 'none' }],
  ])('%s with "%s"', (key, mods, action) => expect(keyAction(press(key, mods))).toEqual(action));
});

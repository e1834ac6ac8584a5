// Key combinations as the key-binding table writes them: the held modifiers in a fixed order, then the key,
// joined by " + " ("Ctrl + Shift + K"). The settings recorder writes them from key presses; the page's key
// handler compares the text of a press with the rows' `keys`, and menus show a row's keys.
import type { KeyBinding } from './layoutStore';

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

export const COMBO_JOINER = ' + ';

const MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'Meta']);

const NAMED_KEYS: Record<string, string> = {
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  ' ': 'Space',
  Escape: 'Esc',
};

// A key's name in a combination. One-character keys are written in upper case (punctuation stays as typed,
// with Shift already applied by the layout); longer names stay as the browser reports them ("F5", "PageDown").
export function keyName(key: string): string {
  const named = NAMED_KEYS[key];
  if (named) return named;
  return [...key].length === 1 ? key.toUpperCase() : key;
}

export function heldModifiers(press: KeyPress): string[] {
  const held: string[] = [];
  if (press.ctrlKey) held.push('Ctrl');
  if (press.shiftKey) held.push('Shift');
  if (press.altKey) held.push('Alt');
  if (press.metaKey) held.push('Meta');
  return held;
}

export const isModifierKey = (key: string): boolean => MODIFIER_KEYS.has(key);

// The whole combination of a press, or null while only modifiers are down.
export function comboOf(press: KeyPress): string | null {
  if (isModifierKey(press.key)) return null;
  return [...heldModifiers(press), keyName(press.key)].join(COMBO_JOINER);
}

// A combination as menus show it, without the blanks around "+": "Ctrl + Shift + F" → "Ctrl+Shift+F".
export const menuShortcut = (keys: string): string => keys.split(COMBO_JOINER).join('+');

// The keys a row of the key-binding table holds, as menus show them; none when the table has no such row.
export function shortcutOf(bindings: readonly KeyBinding[], action: string): string | undefined {
  const row = bindings.find((b) => b.action === action);
  return row ? menuShortcut(row.keys) : undefined;
}

// What a key press in a terminal does: one of the view's own actions, bytes for the shell, or nothing. The rows
// are tried in order, so below the clipboard shortcuts modifiers do not change a named key (Ctrl+Enter sends
// CR, Shift+ArrowUp sends ESC[A).

import type { KeyPress } from '../base/keyCombo';

export type { KeyPress };

export type KeyAction =
  | { kind: 'copyOrInterrupt' } // Ctrl+C: copy a selection, else send U+0003
  | { kind: 'copy' }
  | { kind: 'paste' }
  | { kind: 'selectAll' }
  | { kind: 'send'; data: string }
  | { kind: 'none' };

const NAMED_KEYS: Record<string, string> = {
  Enter: '\r',
  Backspace: '\x7f',
  Tab: '\t',
  Escape: '\x1b',
  ArrowUp: '\x1b[A',
  ArrowDown: '\x1b[B',
  ArrowRight: '\x1b[C',
  ArrowLeft: '\x1b[D',
  Home: '\x1b[H',
  End: '\x1b[F',
  Insert: '\x1b[2~',
  Delete: '\x1b[3~',
  PageUp: '\x1b[5~',
  PageDown: '\x1b[6~',
};

const NOTHING: KeyAction = { kind: 'none' };

export function keyAction(e: KeyPress): KeyAction {
  const lower = e.key.length === 1 ? e.key.toLowerCase() : '';
  if (e.ctrlKey) {
    if (lower === 'c') return { kind: e.shiftKey ? 'copy' : 'copyOrInterrupt' };
    if (lower === 'v') return { kind: 'paste' };
    if (lower === 'a') return { kind: 'selectAll' };
  }
  if (Object.prototype.hasOwnProperty.call(NAMED_KEYS, e.key)) return { kind: 'send', data: NAMED_KEYS[e.key] };
  if (e.ctrlKey) {
    if (lower >= 'b' && lower <= 'z') return { kind: 'send', data: String.fromCharCode(lower.charCodeAt(0) - 0x60) };
    return NOTHING;
  }
  if (e.key.length === 1 && !e.altKey && !e.metaKey) return { kind: 'send', data: e.key };
  return NOTHING;
}

// The clipboard shortcuts only keep the browser from acting; every other key is the terminal's alone.
export const isShortcut = (action: KeyAction): boolean =>
  action.kind === 'copyOrInterrupt' || action.kind === 'copy' || action.kind === 'paste' || action.kind === 'selectAll';

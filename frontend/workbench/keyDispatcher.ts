// The page's one key handler: a key press whose combination a row of the layout store's key-binding table holds
// runs that row's action. The table is read at every press, so a re-binding acts at once and the old keys do
// nothing more.
//
// Where the focus is decides which presses are the page's. Keys typed into the code editor, a terminal or a text
// field keep their own meaning, except the table's combinations with Ctrl, Alt or Meta and the function keys.
// Workbench actions (save, close a tab, the panels, zoom …) are taken on the way down (the capture phase),
// before the editor or a terminal acts on the key. Editor actions (find, format, line editing …) run on the
// active editor: only while it or the page itself has the focus, and only for a press that the editor did not
// take as its own key on the way (a press it handled is not run a second time).
import { comboOf, type KeyPress } from '../base/keyCombo';
import type { KeyBinding } from '../base/layoutStore';

// `workbench`: a function of the page. `editor`: a command of the active editor, also from the page's focus.
// `editorText`: an edit of the editor's text, only while the editor has the focus.
export type ActionScope = 'workbench' | 'editor' | 'editorText';

export interface PageAction {
  scope: ActionScope;
  run(): void;
  // Whether it has something to act on now (an editor page, an active tab); a press it would not act on stays
  // the browser's and the focused element's.
  available?(): boolean;
}

export type PageActions = Readonly<Record<string, PageAction>>;

// A combination that no row holds and that always resets the interface zoom.
export const ZOOM_RESET_KEYS = 'Ctrl + 0';
export const ZOOM_RESET_ACTION = 'zoomReset';

// Where a key press lands: `own` marks an element that takes every key itself (the key recorder, a dialog).
export type KeyTarget = 'own' | 'editor' | 'terminal' | 'field' | 'page';

export function keyTarget(target: EventTarget | null): KeyTarget {
  if (!(target instanceof Element)) return 'page';
  if (target.closest('[data-key-scope="own"], [role="dialog"]')) return 'own';
  if (target.closest('[data-key-scope="terminal"]')) return 'terminal';
  const isField =
    target instanceof HTMLInputElement ||
    target instanceof HTMLSelectElement ||
    (target instanceof HTMLTextAreaElement && !target.classList.contains('inputarea'));
  // The editor's own text input is the editor; its find and command boxes are fields.
  if (target.closest('.monaco-editor')) return isField ? 'field' : 'editor';
  if (isField || (target instanceof HTMLElement && target.isContentEditable)) return 'field';
  return 'page';
}

// The action a combination names. Several rows may hold it: a row the user changed wins over one at its default
// (the last change overrides the earlier binding); among rows alike the first in table order.
export function boundAction(bindings: readonly KeyBinding[], combo: string): string | null {
  if (combo === ZOOM_RESET_KEYS) return ZOOM_RESET_ACTION;
  let found: KeyBinding | null = null;
  for (const row of bindings) {
    if (row.keys !== combo) continue;
    if (row.keys !== row.defaultKeys) return row.action;
    found ??= row;
  }
  return found?.action ?? null;
}

// Combinations with Ctrl, Alt or Meta and the function keys pass through the editor, terminals and fields.
const passesThrough = (e: KeyPress) => e.ctrlKey || e.altKey || e.metaKey || /^F([1-9]|1[0-9]|2[0-4])$/.test(e.key);

// The browser turns these into the clipboard events the editor reads itself; running them too would paste twice.
const CLIPBOARD_KEYS = new Set([
  'Ctrl + X',
  'Ctrl + C',
  'Ctrl + V',
  'Ctrl + Shift + V',
  'Shift + Delete',
  'Shift + Insert',
]);

export type Phase = 'capture' | 'bubble';

export interface KeyEventFacts extends KeyPress {
  // Someone on the way acted on the press already (the editor, on its own keys).
  handled: boolean;
  // An input method is composing: the key belongs to it.
  composing: boolean;
}

// The action of the table a press runs in a phase, or null when the press is not the page's.
export function actionFor(
  e: KeyEventFacts,
  target: KeyTarget,
  phase: Phase,
  bindings: readonly KeyBinding[],
  actions: PageActions,
): string | null {
  if (e.composing || target === 'own') return null;
  const combo = comboOf(e);
  if (combo === null) return null;
  const name = boundAction(bindings, combo);
  const action = name === null ? undefined : actions[name];
  if (!action || (action.available && !action.available())) return null;
  if (action.scope === 'workbench') {
    if (phase !== 'capture') return null;
    return target === 'page' || passesThrough(e) ? name : null;
  }
  if (phase !== 'bubble' || e.handled) return null;
  if (target === 'editor') return passesThrough(e) && !CLIPBOARD_KEYS.has(combo) ? name : null;
  return target === 'page' && action.scope === 'editor' ? name : null;
}

// Listens on `win` until the answered function is called. `bindings` and `actions` are asked at every press.
export function installKeyDispatcher(
  win: Window,
  bindings: () => readonly KeyBinding[],
  actions: () => PageActions,
): () => void {
  const listener = (phase: Phase) => (e: KeyboardEvent) => {
    const facts: KeyEventFacts = {
      key: e.key,
      ctrlKey: e.ctrlKey,
      shiftKey: e.shiftKey,
      altKey: e.altKey,
      metaKey: e.metaKey,
      handled: e.defaultPrevented,
      composing: e.isComposing || e.keyCode === 229,
    };
    const table = actions();
    const name = actionFor(facts, keyTarget(e.target), phase, bindings(), table);
    if (name === null) return;
    e.preventDefault();
    e.stopPropagation();
    table[name].run();
  };
  const capture = listener('capture');
  const bubble = listener('bubble');
  win.addEventListener('keydown', capture, true);
  win.addEventListener('keydown', bubble);
  return () => {
    win.removeEventListener('keydown', capture, true);
    win.removeEventListener('keydown', bubble);
  };
}

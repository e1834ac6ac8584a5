import { expect, test } from 'vitest';
import { defaultKeyBindings } from '../base/layoutStore';
import { editorMenuItems } from './editorMenu';

// The menu shows the keys the page acts on: the key-binding table's, also after a re-binding.
test('the editor menu shows the keys of the key-binding table', () => {
  const shortcuts = (bindings = defaultKeyBindings()) =>
    Object.fromEntries(editorMenuItems(false, bindings).map((i) => [i.id, i.shortcut]));
  expect(shortcuts()).toMatchObject({
    format: 'Ctrl+Shift+F',
    commandPalette: 'Ctrl+Shift+P',
    redo: 'Ctrl+Shift+Z',
    // Rows the table does not hold keep the editor's own keys.
    gotoDefinition: 'F12',
    rename: 'F2',
  });
  const rebound = defaultKeyBindings().map((b) =>
    b.action === 'formatDocument' ? { ...b, keys: 'Ctrl + Alt + L' } : b,
  );
  expect(shortcuts(rebound).format).toBe('Ctrl+Alt+L');
});

import { expect, test } from 'vitest';
import { defaultKeyBindings } from '../base/layoutStore';
import { editorMenuItems } from '../editor/editorMenu';
import { docContent } from '../docs/docContent';

// The help is written apart from the menus it describes; only the workbench sees both.
test("the help's table of the editor menu names the keys the menu shows", () => {
  const block = docContent.editor.find(
    (b) => b.kind === 'table' && b.headers[1] === '快捷键' && b.rows[0][0] === '撤销',
  );
  const rows = block?.kind === 'table' ? block.rows.map(([label, keys]) => [label, keys]) : [];
  expect(rows).toEqual(editorMenuItems(false, defaultKeyBindings()).map((i) => [i.label, i.shortcut]));
});

// The editor area's text models, one per open tab, kept in step with the project store's stored contents.
//
// A model is given stored content only when that tab's own stored content changed, and only while the model
// holds no unsaved edits: the user's text is never thrown away. A tab with unsaved edits whose file changed
// elsewhere (a Git discard, the assistant, a reload) keeps its text and is marked as changed outside. Stored
// contents are compared by their text, so a change that keeps the length is seen too.
import { isDiffTab } from '../project/projectStore';
import { TextDocumentModel } from './textDocumentModel';

export interface TabModel {
  model: TextDocumentModel;
  // The stored content last taken into account; the model is clean while its text equals it.
  stored: string | undefined;
  changedOutside: boolean;
}

export interface TabModelSync {
  tabs: Map<string, TabModel>;
  // Some model took stored content, so a shown editor must take the text over.
  tookStored: boolean;
  // Tabs that became marked in this synchronisation.
  newlyChangedOutside: string[];
}

// `ownSave` tells whether a stored text is one this area itself saved for the tab: such a change is no outside
// change, whatever the model holds by now (typing goes on while a save runs).
export function syncTabModels(
  previous: ReadonlyMap<string, TabModel>,
  openTabs: readonly string[],
  openFiles: ReadonlyMap<string, string>,
  ownSave: (id: string, text: string) => boolean = () => false,
): TabModelSync {
  const tabs = new Map<string, TabModel>();
  let tookStored = false;
  const newlyChangedOutside: string[] = [];
  for (const id of openTabs) {
    const before = previous.get(id);
    if (isDiffTab(id)) {
      tabs.set(id, before ?? { model: new TextDocumentModel(''), stored: undefined, changedOutside: false });
      continue;
    }
    const stored = openFiles.get(id);
    if (!before) {
      tabs.set(id, { model: new TextDocumentModel(stored ?? ''), stored, changedOutside: false });
      continue;
    }
    if (stored === before.stored || stored === undefined) {
      tabs.set(id, before);
      continue;
    }
    const text = before.model.getText();
    if (text === stored || ownSave(id, stored)) {
      tabs.set(id, { model: before.model, stored, changedOutside: text === stored ? false : before.changedOutside });
    } else if (text === before.stored) {
      before.model.setText(stored);
      tookStored = true;
      tabs.set(id, { model: before.model, stored, changedOutside: false });
    } else {
      if (!before.changedOutside) newlyChangedOutside.push(id);
      tabs.set(id, { model: before.model, stored, changedOutside: true });
    }
  }
  return { tabs, tookStored, newlyChangedOutside };
}

import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

vi.mock('../base/host', () => ({
  hasHost: () => true,
  invoke: () => Promise.reject('not here'),
  listen: () => Promise.resolve(() => {}),
}));

const { defaultKeyBindings, useLayoutStore } = await import('../base/layoutStore');
const { useEditorStore } = await import('../editor/editorStore');
const { useProjectStore } = await import('../project/projectStore');
const { useTerminalStore } = await import('../terminal/terminalStore');
const { useNotificationStore } = await import('../base/notificationStore');
const { installKeyDispatcher } = await import('./keyDispatcher');
const { PAGE_ACTIONS } = await import('./pageActions');

// The key event a combination of the table is typed with ("Ctrl + Shift + Z" → Ctrl, Shift and "Z").
const BROWSER_KEYS: Record<string, string> = { Up: 'ArrowUp', Down: 'ArrowDown', Esc: 'Escape', Space: ' ' };
function pressOf(combo: string): KeyboardEventInit {
  const parts = combo.split(' + ');
  const name = parts[parts.length - 1];
  const shift = parts.includes('Shift');
  const key = BROWSER_KEYS[name] ?? (name.length === 1 && !shift ? name.toLowerCase() : name);
  return {
    key,
    ctrlKey: parts.includes('Ctrl'),
    shiftKey: shift,
    altKey: parts.includes('Alt'),
    metaKey: parts.includes('Meta'),
    bubbles: true,
    cancelable: true,
  };
}

const press = (target: Element, combo: string) => {
  const e = new KeyboardEvent('keydown', pressOf(combo));
  target.dispatchEvent(e);
  return e;
};

// Every action the table can name, as a recorder with the scope of the page's own action.
const ran: string[] = [];
const recording = Object.fromEntries(
  Object.entries(PAGE_ACTIONS).map(([name, a]) => [name, { scope: a.scope, run: () => ran.push(name) }]),
);

let uninstall: () => void = () => {};
const recordActions = () => {
  uninstall = installKeyDispatcher(
    window,
    () => layout().keyBindings,
    () => recording,
  );
};
const layout = () => useLayoutStore.getState();
const initialLayout = useLayoutStore.getState();
const initialProject = useProjectStore.getState();
const initialEditor = useEditorStore.getState();

function element(html: string): HTMLElement {
  document.body.innerHTML = html;
  return document.body.firstElementChild as HTMLElement;
}

const EDITOR_HTML = '<div class="monaco-editor"><textarea class="inputarea"></textarea></div>';
const editorInput = () => element(EDITOR_HTML).querySelector('textarea')!;

beforeEach(() => {
  ran.length = 0;
  useLayoutStore.setState(initialLayout, true);
  useProjectStore.setState(initialProject, true);
  useEditorStore.setState(initialEditor, true);
  document.body.innerHTML = '';
});
afterEach(() => uninstall());

describe('the binding table', () => {
  test('every default row names an action of the page', () => {
    const missing = defaultKeyBindings().filter((b) => !(b.action in PAGE_ACTIONS));
    expect(missing).toEqual([]);
  });

  test('each default combination, pressed on the editor, runs its own row', () => {
    recordActions();
    const input = editorInput();
    // The clipboard keys turn into the browser's own clipboard events there, and Tab / Shift + Tab without a
    // modifier are the editor's own keys; the editor acts on those itself.
    const own = new Set(['cut', 'copy', 'paste', 'indent', 'outdent']);
    for (const row of defaultKeyBindings()) {
      ran.length = 0;
      press(input, row.keys);
      expect([row.keys, ran]).toEqual([row.keys, own.has(row.action) ? [] : [row.action]]);
    }
  });

  test('a re-bound row acts on its new keys and no longer on its old ones', () => {
    recordActions();
    const page = element('<button>x</button>');
    layout().updateKeyBinding('closeTab', 'Ctrl + J');
    press(page, 'Ctrl + W');
    expect(ran).toEqual([]);
    press(page, 'Ctrl + J');
    expect(ran).toEqual(['closeTab']);
    // Taking the keys of another row: the changed row wins, the other no longer acts on them.
    ran.length = 0;
    layout().updateKeyBinding('toggleSidebar', 'Ctrl + S');
    press(page, 'Ctrl + S');
    expect(ran).toEqual(['toggleSidebar']);
    layout().resetKeyBinding('toggleSidebar');
    ran.length = 0;
    press(page, 'Ctrl + S');
    expect(ran).toEqual(['save']);
  });
});

describe('where the focus is', () => {
  test.each<[string, string, string, string[]]>([
    // place, element, combination → actions run
    ['the editor', EDITOR_HTML, 'Tab', []],
    ['the editor', EDITOR_HTML, 'Ctrl + B', ['toggleSidebar']],
    ["the editor's find box", '<div class="monaco-editor"><textarea></textarea></div>', 'Ctrl + A', []],
    ['a terminal', '<div data-key-scope="terminal" tabindex="0"><textarea></textarea></div>', 'Tab', []],
    ['a terminal', '<div data-key-scope="terminal" tabindex="0"><textarea></textarea></div>', 'Ctrl + F', []],
    [
      'a terminal',
      '<div data-key-scope="terminal" tabindex="0"><textarea></textarea></div>',
      'Ctrl + `',
      ['toggleTerminal'],
    ],
    ['a text field', '<div><input /></div>', 'Ctrl + Z', []],
    ['a text field', '<div><input /></div>', 'F5', ['run']],
    ['the key recorder', '<div><input data-key-scope="own" /></div>', 'Ctrl + S', []],
    ['a dialog', '<div role="dialog"><button>x</button></div>', 'Ctrl + W', []],
    ['the page', '<div><button>x</button></div>', 'Ctrl + G', ['goToLine']],
    ['the page', '<div><button>x</button></div>', 'Ctrl + 0', ['zoomReset']],
  ])('in %s, %s: %s', (_place, html, combo, expected) => {
    recordActions();
    const target = element(html).querySelector('textarea, input, button')!;
    const e = press(target, combo);
    expect(ran).toEqual(expected);
    expect(e.defaultPrevented).toBe(expected.length > 0);
  });

  test('a press the editor took as its own key is not run again, nor one an input method composes', () => {
    recordActions();
    const input = editorInput();
    input.addEventListener('keydown', (e) => e.preventDefault());
    press(input, 'Ctrl + F');
    expect(ran).toEqual([]);
    input.dispatchEvent(new KeyboardEvent('keydown', { ...pressOf('Ctrl + S'), isComposing: true }));
    expect(ran).toEqual([]);
  });
});

describe('what the actions do', () => {
  beforeEach(() => {
    uninstall = installKeyDispatcher(
      window,
      () => layout().keyBindings,
      () => PAGE_ACTIONS,
    );
    layout().setCurrentPage('editor');
  });
  const page = () => element('<button>x</button>');

  test('panels, zoom and settings follow the layout store', () => {
    const target = page();
    const sidebar = layout().leftSidebar.visible;
    press(target, 'Ctrl + B');
    expect(layout().leftSidebar.visible).toBe(!sidebar);
    layout().setAppearanceSettings({ uiScale: 100 });
    press(target, 'Ctrl + =');
    press(target, 'Ctrl + =');
    expect(layout().appearanceSettings.uiScale).toBe(120);
    press(target, 'Ctrl + -');
    expect(layout().appearanceSettings.uiScale).toBe(110);
    press(target, 'Ctrl + 0');
    expect(layout().appearanceSettings.uiScale).toBe(100);
    press(target, 'Ctrl + ,');
    expect(layout().currentPage).toBe('settings');
  });

  test('the terminal key shows the terminal tab, with a new terminal when there is none, and hides it again', () => {
    const created = vi.fn(async () => 't1');
    useTerminalStore.setState({ terminals: [], createTerminal: created } as never);
    layout().setBottomActiveTab('problems');
    const target = page();
    press(target, 'Ctrl + `');
    expect(layout().bottomPanel.visible).toBe(true);
    expect(layout().bottomActiveTab).toBe('terminal');
    expect(created).toHaveBeenCalledTimes(1);
    press(target, 'Ctrl + `');
    expect(layout().bottomPanel.visible).toBe(false);
  });

  test('save, close and the editor rows act on the active tab; new file asks the tree for a name', () => {
    const calls: string[] = [];
    useEditorStore.setState({
      saveActive: async () => (calls.push('save'), true),
      closeTab: async (id: string) => (calls.push(`close ${id}`), true),
      runCommand: (command: string) => void calls.push(command),
    });
    const target = page();
    press(target, 'Ctrl + W');
    expect(calls).toEqual([]);
    useProjectStore.setState({ currentProjectPath: '/p', openTabs: ['a.vx'], activeTab: 'a.vx' });
    press(target, 'Ctrl + S');
    press(target, 'Ctrl + W');
    press(target, 'Ctrl + Shift + F');
    press(target, 'Ctrl + Shift + P');
    expect(calls).toEqual(['save', 'close a.vx', 'editor.action.formatDocument', 'editor.action.quickCommand']);
    press(target, 'Ctrl + N');
    expect(useProjectStore.getState().newEntryRequest).toEqual({ parentId: '', type: 'file' });
    expect(layout().leftSidebar.visible && layout().leftActivePanel).toBe('project');
  });

  test('run and debug say they are not supported yet', () => {
    const target = page();
    press(target, 'F5');
    press(target, 'F9');
    expect(useNotificationStore.getState().notifications.map((n) => [n.title, n.message])).toEqual(
      expect.arrayContaining([
        ['尚未支持', '运行'],
        ['尚未支持', '调试'],
      ]),
    );
  });
});

// What the page's keys run: one action per row of the key-binding table (and the zoom reset), each acting
// through the store of the part it belongs to. The title bar's run and debug buttons run the same actions.
import { clampUiScale, useLayoutStore } from '../base/layoutStore';
import { useNotificationStore } from '../base/notificationStore';
import { EDITOR_KEY_COMMANDS, useEditorStore } from '../editor/editorStore';
import { useProjectStore } from '../project/projectStore';
import { useTerminalStore } from '../terminal/terminalStore';
import { ZOOM_RESET_ACTION, type PageAction, type PageActions } from './keyDispatcher';

// The interface zoom's step, the appearance slider's.
export const ZOOM_STEP = 10;
const NOTICE_MS = 2000;

const layout = () => useLayoutStore.getState();
const editor = () => useEditorStore.getState();
const project = () => useProjectStore.getState();
const onEditorPage = () => layout().currentPage === 'editor';

// Nothing runs or debugs a project yet: the page says so instead of leaving the key or button without an answer.
function notSupported(label: string): void {
  useNotificationStore.getState().notify('info', '尚未支持', label, NOTICE_MS);
}

const zoomTo = (uiScale: number) => layout().setAppearanceSettings({ uiScale: clampUiScale(uiScale) });

// The left panel with the file tree, shown without hiding it when it is shown already.
function showFileTree(): void {
  const s = layout();
  if (!(s.leftSidebar.visible && s.leftActivePanel === 'project')) s.setLeftActivePanel('project');
}

// The terminal tab hides the bottom panel when it is the one shown; otherwise it comes up, with a new terminal
// when there is none.
function toggleTerminal(): void {
  const s = layout();
  if (s.bottomPanel.visible && s.bottomActiveTab === 'terminal') {
    s.toggleBottomPanel();
    return;
  }
  s.setBottomActiveTab('terminal');
  if (useTerminalStore.getState().terminals.length === 0) void useTerminalStore.getState().createTerminal();
}

const workbench = (run: () => void, available: () => boolean = onEditorPage): PageAction => ({
  scope: 'workbench',
  run,
  available,
});

const anyPage = () => true;

const editorActions = Object.fromEntries(
  Object.entries(EDITOR_KEY_COMMANDS).map(([name, { command, textEdit }]) => [
    name,
    {
      scope: textEdit ? 'editorText' : 'editor',
      run: () => editor().runCommand(command),
      available: onEditorPage,
    } satisfies PageAction,
  ]),
);

export const PAGE_ACTIONS: PageActions = {
  ...editorActions,
  save: workbench(() => void editor().saveActive()),
  closeTab: workbench(
    () => void editor().closeTab(project().activeTab!),
    () => onEditorPage() && project().activeTab !== null,
  ),
  newFile: workbench(
    () => {
      showFileTree();
      project().requestNewEntry({ parentId: '', type: 'file' });
    },
    () => onEditorPage() && project().currentProjectPath !== null,
  ),
  openSettings: workbench(
    () => layout().setCurrentPage('settings'),
    () => layout().currentPage !== 'settings',
  ),
  toggleSidebar: workbench(() => layout().toggleLeftSidebar()),
  toggleTerminal: workbench(toggleTerminal),
  zoomIn: workbench(() => zoomTo(layout().appearanceSettings.uiScale + ZOOM_STEP), anyPage),
  zoomOut: workbench(() => zoomTo(layout().appearanceSettings.uiScale - ZOOM_STEP), anyPage),
  [ZOOM_RESET_ACTION]: workbench(() => zoomTo(100), anyPage),
  run: workbench(() => notSupported('运行')),
  debug: workbench(() => notSupported('调试')),
};

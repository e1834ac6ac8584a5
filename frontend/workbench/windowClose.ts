// The window's close requests (its close button, the system's) come to the page: pending saves are written, the
// user is asked about tabs whose text is not on disk, and the window closes unless they chose to stay. While the
// question is open the host is told to wait; a page that never answers is closed by the host after a few seconds.
import { appWindow, hasHost } from '../base/host';
import { useEditorStore } from '../editor/editorStore';

let installed = false;

export function guardWindowClose(): void {
  if (installed || !hasHost()) return;
  installed = true;
  void appWindow
    .onCloseRequested(() => void answerCloseRequest())
    .then(() => appWindow.guardClose())
    .catch((e) => console.warn('[App] 窗口关闭保护不可用:', e));
}

export async function answerCloseRequest(): Promise<void> {
  const leave = await useEditorStore.getState().confirmLeavingTabs(() => void appWindow.holdClose().catch(() => {}));
  if (leave) await appWindow.destroy().catch((e) => console.error('[App] 关闭窗口失败:', e));
}

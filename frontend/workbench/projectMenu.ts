// The title bar's ways out of the open project. Both replace the open tabs, so the user is asked first about
// text that is not on disk; choosing to stay leaves everything as it was.
import { useLayoutStore } from '../base/layoutStore';
import { useEditorStore } from '../editor/editorStore';
import { useProjectStore } from '../project/projectStore';

export async function openProjectAt(path: string): Promise<void> {
  if (!(await useEditorStore.getState().confirmLeavingTabs())) return;
  const project = useProjectStore.getState();
  await project.addRecentProject(path);
  project.setCurrentProjectPath(path);
  await project.loadFileTree(path);
  project.closeAllFiles();
}

export async function backToWelcome(): Promise<void> {
  if (!(await useEditorStore.getState().confirmLeavingTabs())) return;
  const project = useProjectStore.getState();
  project.setCurrentProjectPath(null);
  project.closeAllFiles();
  useLayoutStore.getState().setCurrentPage('welcome');
}

// Clears every piece of project-bound state, in a fixed order, when another project is opened while the old
// project's state is still loaded. Each subsystem with project-bound state owns one named step; steps of
// subsystems that keep no such state yet do nothing.
import { useAgentStore } from '../ai/agentStore';
import { NO_INDEX, useAiChatStore } from '../ai/aiChatStore';
import { bumpProjectGeneration, cancelPendingRequests } from '../editor/compilerWorkerClient';
import { useOutlineStore } from '../editor/outlineStore';
import { useVexorinStore } from '../editor/vexorinStore';
import { useGitStore } from '../git/gitStore';
import { clearHighlightDocuments } from '../highlight/highlightStore';
import { useTerminalStore } from '../terminal/terminalStore';

export interface ResetStep {
  name: string;
  run(): void;
}

let resetting = false;
let generation = 0;

export function isProjectResetting(): boolean {
  return resetting;
}

export const RESET_STEPS: ResetStep[] = [
  { name: 'new generation', run: () => void (generation = bumpProjectGeneration()) },
  { name: 'cancel compiler requests', run: () => cancelPendingRequests() },
  { name: 'close the compiler project', run: () => useVexorinStore.getState().closeProject() },
  { name: 'clear Git view', run: () => useGitStore.getState().reset() },
  { name: 'clear outline', run: () => useOutlineStore.getState().clear() },
  {
    name: 'clear agent activity',
    run: () => {
      const agent = useAgentStore.getState();
      // The old project's turn ends here: its waiting calls are refused and its running tools aborted, so none
      // of them acts on the old project's folder after the switch.
      agent.endTurn();
      agent.clearToolCalls();
      agent.setPendingApproval(null);
      agent.setAgentRunning(false);
    },
  },
  {
    name: 'clear assistant',
    run: () => {
      const chat = useAiChatStore.getState();
      chat.clearMessages();
      chat.clearAttachedFiles();
      chat.setError(null);
      chat.setIndexStatus(NO_INDEX);
      chat.setIndexBuilding(false);
    },
  },
  { name: 'close terminals', run: () => useTerminalStore.getState().reset() },
  { name: 'drop highlight documents', run: () => clearHighlightDocuments() },
];

const SETTLE_MS = 50;

export async function resetProjectState(): Promise<number> {
  resetting = true;
  console.log('[resetProjectState] 清理所有项目状态...');
  for (const step of RESET_STEPS) {
    try {
      step.run();
    } catch (e) {
      // A step is a store action or a fire-and-forget call; one that throws must not stop the others.
      console.warn('[resetProjectState]', step.name, e);
    }
  }
  const result = generation;
  await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
  resetting = false;
  console.log('[resetProjectState] 项目状态清理完成, version =', result);
  return result;
}

import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import {
  callWorker,
  CANCELLED_MESSAGE,
  getProjectGeneration,
  pendingRequestCount,
} from '../editor/compilerWorkerClient';
import { FakeWorker } from '../editor/testing/fakeWorker';
import { useOutlineStore } from '../editor/outlineStore';
import { useVexorinStore } from '../editor/vexorinStore';
import { useGitStore } from '../git/gitStore';
import { useTerminalStore } from '../terminal/terminalStore';
import { useAgentStore } from '../ai/agentStore';
import { useAiChatStore } from '../ai/aiChatStore';
import { isProjectResetting, RESET_STEPS, resetProjectState } from './resetProjectState';

vi.stubGlobal('Worker', FakeWorker);
beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('project reset', () => {
  test('runs its steps in the fixed order', () => {
    expect(RESET_STEPS.map((s) => s.name)).toEqual([
      'new generation',
      'cancel compiler requests',
      'close the compiler project',
      'clear Git view',
      'clear outline',
      'clear agent activity',
      'clear assistant',
      'close terminals',
      'drop highlight documents',
    ]);
  });

  test('bumps the generation, logs twice and settles after 50 ms', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const before = getProjectGeneration();
    const done = resetProjectState();
    expect(isProjectResetting()).toBe(true);
    expect(getProjectGeneration()).toBe(before + 1);
    await vi.advanceTimersByTimeAsync(49);
    expect(isProjectResetting()).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(await done).toBe(before + 1);
    expect(isProjectResetting()).toBe(false);
    expect(log.mock.calls).toEqual([
      ['[resetProjectState] 清理所有项目状态...'],
      ['[VexorinService] 项目已关闭'],
      ['[resetProjectState] 项目状态清理完成, version =', before + 1],
    ]);
    log.mockRestore();
  });

  test('clears the compile state, outline and Git view, rejects a request still waiting and ends the turn', async () => {
    vi.useRealTimers();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const hover = callWorker('hover', 'a.vx', 1, 1);
    const worker = FakeWorker.made[0];
    const sent: Array<{ id: number; method: string }> = [];
    worker.serve((request) => void sent.push(request));
    useVexorinStore.setState({
      compiled: true,
      compiling: true,
      ready: true,
      errorCount: 3,
      diagnosticsVersion: 7,
      diagnostics: { 'a.vx': [] },
    });
    useOutlineStore.setState({ cachedFile: 'a.vx', elements: [{ element: {} as never, children: [] }], version: 4 });
    useGitStore.setState({ selectedFile: 'a.vx', commitMessage: 'wip', selectedRemote: 'origin' });
    useAiChatStore.getState().addAttachedFile('src/');
    useAiChatStore.setState({
      messages: [{ role: 'user', content: 'x', id: '1', timestamp: 1 }],
      error: 'e',
      indexStatus: { exists: true, meta: null },
      indexBuilding: true,
    });
    useAiChatStore.getState().updatePreset('deepseek', { model: 'kept-model' });
    const agent = useAgentStore.getState();
    agent.setAgentEnabled(true);
    agent.addToolCall({ toolName: 'edit_file', args: {} });
    agent.setAgentRunning(true);
    const approval = agent.requestApproval(useAgentStore.getState().toolCalls[0]);
    // The running turn is ended, so none of its tools acts on the old project afterwards.
    const stopTurn = vi.fn();
    agent.beginTurn(stopTurn);
    const done = resetProjectState();
    await expect(hover).rejects.toThrow(CANCELLED_MESSAGE);
    // The worker is told to close its project; the late hover reply finds no request any more.
    const fromHover = () => sent.slice(sent.findIndex((r) => r.method === 'hover'));
    await vi.waitFor(() => expect(fromHover().map((r) => r.method)).toEqual(['hover', 'closeProject']));
    expect(pendingRequestCount()).toBe(1);
    worker.reply({ id: fromHover()[0].id, result: 'late' });
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(pendingRequestCount()).toBe(1);
    expect(useVexorinStore.getState()).toMatchObject({
      compiled: false,
      compiling: false,
      ready: false,
      errorCount: 0,
      diagnosticsVersion: 0,
      diagnostics: {},
    });
    expect(useOutlineStore.getState()).toMatchObject({ cachedFile: null, elements: [], version: 5 });
    expect(useGitStore.getState()).toMatchObject({ selectedFile: null, commitMessage: '', selectedRemote: 'origin' });
    expect(useAiChatStore.getState()).toMatchObject({
      attachedFiles: [],
      messages: [],
      error: null,
      indexStatus: { exists: false, meta: null },
      indexBuilding: false,
    });
    // Settings are not project-bound.
    expect(useAiChatStore.getState().settings.presets[0].model).toBe('kept-model');
    expect(useAgentStore.getState()).toMatchObject({
      agentEnabled: true,
      toolCalls: [],
      pendingApproval: null,
      agentRunning: false,
    });
    expect(await approval).toBe(false);
    expect(stopTurn).toHaveBeenCalledTimes(1);
    await done;
    FakeWorker.closeAll();
  });

  test('empties the terminal list, so the next terminal is number 1 again', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    useTerminalStore.getState().addTerminal({ id: 'a' });
    useTerminalStore.getState().addTerminal({ id: 'b' });
    const done = resetProjectState();
    expect(useTerminalStore.getState()).toMatchObject({ terminals: [], activeTerminalId: null, nextIndex: 1 });
    await vi.advanceTimersByTimeAsync(50);
    await done;
  });

  test('two resets close together: the first ends with the lower generation', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const first = resetProjectState();
    await vi.advanceTimersByTimeAsync(10);
    const second = resetProjectState();
    await vi.advanceTimersByTimeAsync(40);
    const a = await first;
    expect(isProjectResetting()).toBe(false);
    await vi.advanceTimersByTimeAsync(10);
    const b = await second;
    expect(b).toBe(a + 1);
    log.mockRestore();
  });
});

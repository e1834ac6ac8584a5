// The terminal tabs of the page: the list in creation order, the shown one and the running number of the next
// tab; and the calls to the native terminal service that the panel and the views make. Not persisted: the
// project reset closes every listed terminal and empties the list.
//
// No action rejects. A failed `create_terminal` is logged with the tag "[Terminal]"; every other failure of
// the service is ignored (a closed or ended terminal answers that it does not exist, which changes nothing).
import { create } from 'zustand';
import { hasHost, invoke } from '../base/host';
import { useLayoutStore } from '../base/layoutStore';
import { terminalOutput, type TerminalOutputSink } from './terminalOutput';

export interface TerminalEntry {
  id: string;
  title: string;
  exited: boolean;
  index: number;
}

interface TerminalInfo {
  id: string;
  title: string;
}

export interface TerminalState {
  terminals: TerminalEntry[];
  activeTerminalId: string | null;
  nextIndex: number;

  // Appends the entry as the next numbered tab ("终端 " + number) and makes it the shown one.
  addTerminal(entry: { id: string; title?: string; exited?: boolean }): void;
  // When the shown tab goes, the last remaining one is shown.
  removeTerminal(id: string): void;
  setActiveTerminal(id: string): void;
  markExited(id: string): void;
  // Closes every listed terminal without waiting, then empties the list and starts the numbers at 1 again.
  reset(): void;

  // A new shell of the default kind from the terminal settings, as a new tab.
  createTerminal(): Promise<void>;
  // Closes the terminal on the native side, then removes its tab, whatever the answer.
  closeTerminal(id: string): Promise<void>;
  sendInput(id: string, data: string): void;
  resizeTerminal(id: string, cols: number, rows: number): void;
}

const debugOn = () => useLayoutStore.getState().developerSettings.terminalDebugLog;

// Debug lines of the panel and the views, written only while the developer setting is on (read each time).
export function terminalDebug(message: string): void {
  if (debugOn()) console.log('[Terminal] ' + message);
}

// Hands the terminal's output to a view; the output held since the terminal was created comes first.
export function attachTerminalView(id: string, sink: TerminalOutputSink): () => void {
  return terminalOutput.attach(id, sink);
}

const ignore = () => {};

const isTerminalInfo = (v: unknown): v is TerminalInfo =>
  typeof v === 'object' && v !== null && typeof (v as TerminalInfo).id === 'string';

export const useTerminalStore = create<TerminalState>()((set, get) => ({
  terminals: [],
  activeTerminalId: null,
  nextIndex: 1,

  addTerminal: ({ id, exited = false }) =>
    set((s) => ({
      terminals: [...s.terminals, { id, title: `终端 ${s.nextIndex}`, exited, index: s.nextIndex }],
      activeTerminalId: id,
      nextIndex: s.nextIndex + 1,
    })),

  removeTerminal: (id) =>
    set((s) => {
      const terminals = s.terminals.filter((t) => t.id !== id);
      if (s.activeTerminalId !== id) return { terminals };
      return { terminals, activeTerminalId: terminals.length ? terminals[terminals.length - 1].id : null };
    }),

  setActiveTerminal: (id) => set({ activeTerminalId: id }),

  markExited: (id) =>
    set((s) =>
      s.terminals.some((t) => t.id === id && !t.exited)
        ? { terminals: s.terminals.map((t) => (t.id === id ? { ...t, exited: true } : t)) }
        : s,
    ),

  reset: () => {
    for (const { id } of get().terminals) {
      if (hasHost()) invoke('close_terminal', { id }).catch(ignore);
      terminalOutput.forget(id);
    }
    set({ terminals: [], activeTerminalId: null, nextIndex: 1 });
  },

  createTerminal: async () => {
    if (!hasHost()) return;
    const started = performance.now();
    terminalDebug('开始创建终端...');
    terminalOutput.beginCreation();
    let info: unknown;
    try {
      // Listening first: a shell can print before the reply that names it arrives.
      await terminalOutput.start();
      info = await invoke('create_terminal', { shell: useLayoutStore.getState().terminalSettings.defaultShell });
      if (!isTerminalInfo(info)) throw `unexpected reply ${JSON.stringify(info)}`;
    } catch (e) {
      terminalOutput.endCreation(null);
      console.error('[Terminal] 创建终端失败:', e);
      return;
    }
    terminalOutput.endCreation(info.id);
    terminalDebug(`创建成功: ${info.id} (${(performance.now() - started).toFixed(1)}ms)`);
    get().addTerminal({ id: info.id, title: '', exited: false });
    terminalDebug('已添加到 store');
  },

  closeTerminal: async (id) => {
    if (hasHost()) await invoke('close_terminal', { id }).catch(ignore);
    terminalOutput.forget(id);
    get().removeTerminal(id);
  },

  sendInput: (id, data) => {
    if (hasHost()) invoke('write_terminal', { id, data }).catch(ignore);
  },

  resizeTerminal: (id, cols, rows) => {
    if (hasHost()) invoke('resize_terminal', { id, cols, rows }).catch(ignore);
  },
}));

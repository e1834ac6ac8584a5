// The page's only door to the native side: command calls, events, the window, the opener and dialogs.
//
// Inside the window the host injects a bridge object into the top frame; in browser mode (the page opened
// with "#token=…") the same calls travel over a WebSocket. Outside any host every call rejects and
// `hasHost()` is false, so stores use their fallbacks.

export type UnlistenFn = () => void;

export function hasHost(): boolean {
  return false;
}

// Resolves with the command's reply value; rejects with the raw error text (a string).
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  void cmd;
  void args;
  return Promise.reject('no native host');
}

export function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  void event;
  void handler;
  return Promise.resolve(() => {});
}

export const appWindow = {
  minimize: (): Promise<void> => invoke('plugin:window|minimize'),
  toggleMaximize: (): Promise<void> => invoke('plugin:window|toggle_maximize'),
  close: (): Promise<void> => invoke('plugin:window|close'),
  isMaximized: (): Promise<boolean> => invoke('plugin:window|is_maximized'),
  startDragging: (): Promise<void> => invoke('plugin:window|start_dragging'),
  onResized: (handler: () => void): Promise<UnlistenFn> => listen('window-resized', () => handler()),
};

export function openUrl(url: string): Promise<void> {
  return invoke('plugin:opener|open_url', { url });
}

export function messageDialog(message: string, options: { title?: string; kind?: 'info' | 'warning' | 'error' } = {}): Promise<void> {
  return invoke('plugin:dialog|message', { message, ...options });
}

export function confirmDialog(message: string, options: { title?: string; kind?: 'info' | 'warning' | 'error' } = {}): Promise<boolean> {
  return invoke('plugin:dialog|confirm', { message, ...options });
}

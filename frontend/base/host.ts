// The page's only door to the native side: command calls, events, the window, the opener and dialogs.
//
// Inside the window the host injects a bridge object into the top frame (`window.__VEXORIN_BRIDGE__`); in
// browser mode (the page opened with "#token=…") the same calls travel over the WebSocket at /ipc. Outside
// any host every call rejects and `hasHost()` is false, so stores use their fallbacks.

export type UnlistenFn = () => void;
export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

// What the window's injected script provides.
export interface HostBridge {
  // Resolves with the reply value; rejects with the raw error text.
  invoke(cmd: string, args?: InvokeArgs): Promise<unknown>;
  // `handler` receives the event's payload.
  listen(event: string, handler: (payload: unknown) => void): UnlistenFn;
}

declare global {
  interface Window {
    __VEXORIN_BRIDGE__?: HostBridge;
  }
}

interface Transport {
  invoke(cmd: string, args: InvokeArgs): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<UnlistenFn>;
}

const NO_HOST = 'no native host';
const CLOSED = 'IPC connection closed';
// The native side closes a connection whose call frame is larger (src/host/browser_mode.cpp), so such a call is
// refused here instead, with a text that says why.
const MAX_CALL_BYTES = 384 * 1024 * 1024;
const TOO_LARGE = 'invalid IPC call: the call is larger than 384 MB';

// The UTF-8 size of a frame's text, counted only when it could be above the bound.
function tooLarge(text: string): boolean {
  return text.length * 3 > MAX_CALL_BYTES && new Blob([text]).size > MAX_CALL_BYTES;
}

function bridgeTransport(bridge: HostBridge): Transport {
  return {
    invoke: (cmd, args) => bridge.invoke(cmd, args),
    listen: async (event, handler) => bridge.listen(event, handler),
  };
}

// Browser mode: one WebSocket at a time; calls carry an id, replies name it, events name themselves.
//
// When the connection closes, the calls that were sent on it are rejected and never sent again (the native side
// may have run them), and the page connects anew: at once for the next call, and by itself, with a growing pause,
// while anything listens for events, whose subscriptions it then makes again on the new connection.
class SocketTransport implements Transport {
  private socket: WebSocket | null = null;
  private opening: Promise<WebSocket> | null = null;
  private readonly pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: unknown) => void }>();
  private readonly handlers = new Map<string, Set<(payload: unknown) => void>>();
  // The native side's id of each event this connection is subscribed to.
  private readonly subscribed = new Map<string, Promise<unknown>>();
  private nextId = 1;
  private retryDelay = 0;
  private retryTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly token: string) {
    this.connect().catch(() => {});
  }

  private connect(): Promise<WebSocket> {
    if (this.socket) return Promise.resolve(this.socket);
    if (this.opening) return this.opening;
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const ws = new WebSocket(`${scheme}//${location.host}/ipc`, [`vexorin.${this.token}`]);
    ws.binaryType = 'arraybuffer';
    const opening = new Promise<WebSocket>((resolve, reject) => {
      ws.addEventListener('open', () => {
        this.socket = ws;
        this.opening = null;
        this.retryDelay = 0;
        resolve(ws);
        for (const [event, set] of this.handlers)
          if (set.size > 0 && !this.subscribed.has(event)) this.subscribe(event);
      });
      ws.addEventListener('close', () => {
        if (this.opening === opening) this.opening = null;
        if (this.socket === ws) this.socket = null;
        reject(CLOSED);
        this.subscribed.clear();
        for (const p of this.pending.values()) p.reject(CLOSED);
        this.pending.clear();
        this.reconnectWhileListened();
      });
    });
    ws.addEventListener('message', (e) => this.receive(e.data));
    opening.catch(() => {});
    this.opening = opening;
    return opening;
  }

  private reconnectWhileListened(): void {
    if (this.retryTimer || ![...this.handlers.values()].some((set) => set.size > 0)) return;
    this.retryDelay = Math.min(Math.max(this.retryDelay * 2, 100), 5000);
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      this.connect().catch(() => {});
    }, this.retryDelay);
  }

  private receive(data: unknown): void {
    if (typeof data !== 'string') return;
    let msg: { id?: number; ok?: boolean; value?: unknown; error?: unknown; event?: string; payload?: unknown };
    try {
      msg = JSON.parse(data);
    } catch {
      return;
    }
    if (typeof msg.event === 'string') {
      for (const handler of [...(this.handlers.get(msg.event) ?? [])]) {
        try {
          handler(msg.payload);
        } catch (err) {
          console.error(err);
        }
      }
      return;
    }
    const waiter = typeof msg.id === 'number' ? this.pending.get(msg.id) : undefined;
    if (!waiter) return;
    this.pending.delete(msg.id as number);
    if (msg.ok) waiter.resolve(msg.value);
    else waiter.reject(msg.error);
  }

  async invoke(cmd: string, args: InvokeArgs): Promise<unknown> {
    const ws = await this.connect();
    if (ws.readyState !== WebSocket.OPEN) throw CLOSED;
    const id = this.nextId++;
    let frame: Uint8Array | string;
    if (args instanceof Uint8Array || args instanceof ArrayBuffer) {
      // A bytes payload: the header line, then the bytes as they are.
      const header = new TextEncoder().encode(JSON.stringify({ id, cmd }) + '\n');
      const bytes = args instanceof Uint8Array ? args : new Uint8Array(args);
      if (header.length + bytes.length > MAX_CALL_BYTES) throw TOO_LARGE;
      frame = new Uint8Array(header.length + bytes.length);
      frame.set(header, 0);
      frame.set(bytes, header.length);
    } else {
      frame = JSON.stringify({ id, cmd, args });
      if (tooLarge(frame)) throw TOO_LARGE;
    }
    const answer = new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
    ws.send(frame);
    return answer;
  }

  // One subscription per event and connection, however many handlers listen.
  private subscribe(event: string): Promise<unknown> {
    const eventId = this.invoke('plugin:event|listen', { event, handler: 0 });
    this.subscribed.set(event, eventId);
    eventId.catch(() => {
      if (this.subscribed.get(event) === eventId) this.subscribed.delete(event);
    });
    return eventId;
  }

  async listen(event: string, handler: (payload: unknown) => void): Promise<UnlistenFn> {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    // A wrapper of our own, so the same handler can listen twice and be let go once per listen.
    const own = (payload: unknown) => handler(payload);
    set.add(own);
    try {
      await (this.subscribed.get(event) ?? this.subscribe(event));
    } catch (err) {
      set.delete(own);
      throw err;
    }
    return () => {
      if (!set.delete(own) || set.size > 0) return;
      const eventId = this.subscribed.get(event);
      this.subscribed.delete(event);
      eventId?.then((id) => this.invoke('plugin:event|unlisten', { event, eventId: id })).catch(() => {});
    };
  }
}

function tokenFromLocation(): string | null {
  if (typeof location === 'undefined') return null;
  const token = new URLSearchParams(location.hash.replace(/^#/, '')).get('token');
  return token && /^[0-9a-f]{32}$/.test(token) ? token : null;
}

let socket: SocketTransport | null = null;

function transport(): Transport | null {
  if (typeof window === 'undefined') return null;
  const bridge = window.__VEXORIN_BRIDGE__;
  if (bridge) return bridgeTransport(bridge);
  if (socket) return socket;
  const token = tokenFromLocation();
  if (!token) return null;
  socket = new SocketTransport(token);
  installBrowserPageRules();
  return socket;
}

export function hasHost(): boolean {
  return transport() !== null;
}

// Resolves with the command's reply value; rejects with the raw error text (a string).
export function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  const t = transport();
  if (!t) return Promise.reject(NO_HOST);
  return t.invoke(cmd, args) as Promise<T>;
}

export function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  const t = transport();
  if (!t) return Promise.resolve(() => {});
  return t.listen(event, handler as (payload: unknown) => void);
}

// The event the host sends when the window is asked to close (its close button, the system); see `guardClose`.
export const CLOSE_REQUESTED_EVENT = 'window-close-requested';

export const appWindow = {
  minimize: (): Promise<void> => invoke('plugin:window|minimize'),
  toggleMaximize: (): Promise<void> => invoke('plugin:window|toggle_maximize'),
  // What a double click on a drag region does.
  internalToggleMaximize: (): Promise<void> => invoke('plugin:window|internal_toggle_maximize'),
  // Asks the window to close, as its close button does: the close goes through the page while it guards it.
  close: (): Promise<void> => invoke('plugin:window|close'),
  // From now on every close request comes to the page first, as CLOSE_REQUESTED_EVENT. The page answers each
  // with `destroy` (close now) or `holdClose` (the user is being asked; the window waits); without an answer
  // within a few seconds the window closes anyway.
  guardClose: (): Promise<void> => invoke('plugin:window|guard_close'),
  holdClose: (): Promise<void> => invoke('plugin:window|hold_close'),
  destroy: (): Promise<void> => invoke('plugin:window|destroy'),
  onCloseRequested: (handler: () => void): Promise<UnlistenFn> => listen(CLOSE_REQUESTED_EVENT, () => handler()),
  isMaximized: (): Promise<boolean> => invoke('plugin:window|is_maximized'),
  startDragging: (): Promise<void> => invoke('plugin:window|start_dragging'),
  onResized: (handler: () => void): Promise<UnlistenFn> => listen('window-resized', () => handler()),
};

export function openUrl(url: string): Promise<void> {
  return invoke('plugin:opener|open_url', { url });
}

// What the start-up benchmark times. The window hears these only when launched with --report-startup (it then
// registers the channel); everywhere else they go nowhere.
export type StartupMark = 'first-paint' | 'welcome-painted' | 'diagnostics-shown';

interface StartupChannel {
  postMessage(mark: string): void;
}

export function reportStartupMark(mark: StartupMark): void {
  if (typeof window === 'undefined') return;
  const handlers = (window as { webkit?: { messageHandlers?: Record<string, StartupChannel | undefined> } }).webkit
    ?.messageHandlers;
  handlers?.vexorinStartup?.postMessage(mark);
}

export function messageDialog(
  message: string,
  options: { title?: string; kind?: 'info' | 'warning' | 'error' } = {},
): Promise<void> {
  return invoke('plugin:dialog|message', { message, ...options });
}

export function confirmDialog(
  message: string,
  options: { title?: string; kind?: 'info' | 'warning' | 'error' } = {},
): Promise<boolean> {
  return invoke('plugin:dialog|confirm', { message, ...options });
}

const ROUTED_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

// The address a click should hand to the opener instead of navigating, or null to leave the click alone:
// a primary click without Meta or Alt, not cancelled, on a link that opens a new window ("_blank") or is
// clicked with Ctrl or Shift, whose address is http, https, mailto or tel.
export function routedLinkAddress(e: MouseEvent): string | null {
  if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return null;
  const link = e
    .composedPath()
    .find(
      (n): n is HTMLAnchorElement | HTMLAreaElement => n instanceof HTMLAnchorElement || n instanceof HTMLAreaElement,
    );
  if (!link || !link.hasAttribute('href')) return null;
  if (link.target !== '_blank' && !e.ctrlKey && !e.shiftKey) return null;
  let url: URL;
  try {
    url = new URL(link.href);
  } catch {
    return null;
  }
  return ROUTED_SCHEMES.has(url.protocol) ? link.href : null;
}

let rulesInstalled = false;

// In the window the host's injected script does these; in a browser, this module stands in for it:
// links that leave the app go to the opener, and alert/confirm become the host's dialogs.
function installBrowserPageRules(): void {
  if (rulesInstalled || typeof document === 'undefined') return;
  rulesInstalled = true;
  // On the window and in the bubbling phase, so the page's own handlers have had their say.
  window.addEventListener('click', (e) => {
    const address = routedLinkAddress(e);
    if (!address) return;
    e.preventDefault();
    openUrl(address).catch((err) => console.error('[App] 打开链接失败:', err));
  });
  window.alert = (message?: unknown) => {
    invoke('plugin:dialog|message', { message: String(message ?? '') }).catch(() => {});
  };
  // The page's confirm answers with a promise of a boolean.
  (window as unknown as { confirm: (message?: unknown) => Promise<boolean> }).confirm = (message?: unknown) =>
    invoke<boolean>('plugin:dialog|confirm', { message: String(message ?? '') });
}

// A page opened with a token connects at once, so its link and dialog rules are in place from the start.
if (typeof window !== 'undefined' && !window.__VEXORIN_BRIDGE__ && tokenFromLocation()) transport();

// Types of nativeHost.mjs for the page's TypeScript tests.
export interface NativeHost {
  bridge: {
    invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
    listen(event: string, handler: (payload: unknown) => void): () => void;
  };
  server: { origin: string; port: number; token: string; home: string };
  stop(): Promise<void>;
}

export function startNativeHost(): Promise<NativeHost>;
export function installNativeHost(): Promise<NativeHost & { uninstall(): Promise<void> }>;

// A stand-in for the host bridge in page tests: commands answered from a table of handlers, every call recorded.
// Use it from a hoisted block, so the mock can hand it out:
//   const host = await vi.hoisted(async () => (await import('../base/testdata/fakeHost')).fakeHost());
//   vi.mock('../base/host', () => host.module);
export type Handler = (args: Record<string, unknown>) => unknown;

export function fakeHost() {
  const host = {
    calls: [] as Array<[string, Record<string, unknown>]>,
    handlers: {} as Record<string, Handler>,
    present: true,
    // The commands in the order they were called.
    cmds: () => host.calls.map(([c]) => c),
    // The argument objects of every call of one command.
    argsOf: (cmd: string) => host.calls.filter(([c]) => c === cmd).map(([, a]) => a),
    reset() {
      host.calls.length = 0;
      host.handlers = {};
      host.present = true;
    },
    module: {
      hasHost: () => host.present,
      invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
        host.calls.push([cmd, args]);
        const h = host.handlers[cmd];
        if (!h) throw `no handler for ${cmd}`;
        return h(args);
      },
      // The window's answers to a close request, as the commands the bridge sends for them.
      appWindow: {
        holdClose: () => host.module.invoke('plugin:window|hold_close'),
        destroy: () => host.module.invoke('plugin:window|destroy'),
      },
    },
  };
  return host;
}

// A small disk behind the file commands of a fake host: absolute path → text, folders implied by their files.
// A test may hold any command back (`hold(cmd)`) to look at the page while that call is under way.
import type { fakeHost } from './fakeHost';

type Host = ReturnType<typeof fakeHost>;

export function fakeDisk(host: Host, entries: Record<string, string>) {
  const files = new Map(Object.entries(entries));
  const held = new Map<string, Array<() => void>>();
  const exists = (p: string) => files.has(p) || [...files.keys()].some((k) => k.startsWith(p + '/'));
  const below = (p: string) => [...files.keys()].filter((k) => k === p || k.startsWith(p + '/'));
  // Runs `act` now, or once the test lets the held command go.
  const maybeHeld = (cmd: string, act: () => unknown) => {
    const waiting = held.get(cmd);
    if (!waiting) return act();
    return new Promise((resolve, reject) =>
      waiting.push(() => {
        try {
          resolve(act());
        } catch (e) {
          reject(e);
        }
      }),
    );
  };
  Object.assign(host.handlers, {
    read_file_content: ({ path }: Record<string, unknown>) => {
      const text = files.get(path as string);
      if (text === undefined) throw `文件不存在: ${path}`;
      return text;
    },
    write_file_content: ({ path, content }: Record<string, unknown>) =>
      maybeHeld('write_file_content', () => void files.set(path as string, content as string)),
    create_directory: ({ path }: Record<string, unknown>) => {
      if (exists(path as string)) throw '目录已存在';
    },
    delete_path: ({ path }: Record<string, unknown>) =>
      maybeHeld('delete_path', () => {
        if (!exists(path as string)) throw '路径不存在';
        for (const k of below(path as string)) files.delete(k);
      }),
    rename_path: ({ oldPath, newPath }: Record<string, unknown>) =>
      maybeHeld('rename_path', () => {
        const from = oldPath as string;
        const to = newPath as string;
        if (exists(to)) throw '目标路径已存在';
        if (!exists(from)) throw '路径不存在';
        for (const k of below(from)) {
          files.set(to + k.slice(from.length), files.get(k)!);
          files.delete(k);
        }
      }),
    read_directory: () => [],
  });
  return {
    files,
    hold(cmd: string) {
      held.set(cmd, []);
    },
    letGo(cmd: string) {
      const waiting = held.get(cmd) ?? [];
      held.delete(cmd);
      for (const go of waiting) go();
    },
  };
}

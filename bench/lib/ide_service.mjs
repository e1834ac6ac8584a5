// An IDE service of the module over in-memory files, as the page opens a project: IDE mode, warnings
// and worse logged, each file a source "file:///" + path. The caller compiles `list` and calls
// dispose() when done.
export function ideServiceOver(M, files, paths = Object.keys(files)) {
  const options = new M.Options();
  options.ideMode = true;
  options.logLevel = M.LogLevel.WARNING;
  const context = new M.Context(options);
  const service = new M.IDEService(context);
  const list = new M.SourceList();
  for (const path of paths) {
    const source = M.defineSource('file:///' + path, files[path]);
    list.add(source);
    source.delete();
  }
  return {
    service,
    list,
    dispose() {
      for (const handle of [list, service, context, options]) handle.delete();
    },
  };
}

// Requests reach the page's module as messages, and the event loop has a turn between two of them:
// only then does the engine put in the optimised code it made for the module's hot functions. A loop
// of requests that never yields would time code the page runs only for its first few requests.
export const betweenMessages = () => new Promise((resolve) => setImmediate(resolve));

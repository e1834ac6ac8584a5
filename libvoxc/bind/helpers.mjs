// What the node suites of the compiler module share: handles released in order, a service on a fresh
// context, source lists that start with the repository's standard library, lint results as plain records,
// and the allocator's count of bytes in use.
import { loadPageRecords, stdlibFiles } from './module.mjs';

// Deletes every handle it is given, in order, and answers the first argument.
export function release(value, ...handles) {
  for (const handle of handles) handle.delete();
  return value;
}

// The page's converters and request parameters (frontend/editor/compilerRecords.ts).
export const pageRecords = await loadPageRecords();

// The helpers that need a module instance `M`.
export function moduleHelpers(M) {
  const stdlib = stdlibFiles();

  function newService({ logLevel = 'WARNING' } = {}) {
    const options = new M.Options();
    options.ideMode = true;
    options.logLevel = M.LogLevel[logLevel];
    const context = new M.Context(options);
    const service = new M.IDEService(context);
    options.delete();
    context.delete();
    return service;
  }

  // The standard library first, then `files` ("path" → text), each as "file:///" + path.
  function sourceList(files) {
    const list = new M.SourceList();
    for (const [path, text] of Object.entries({ ...stdlib, ...files })) {
      const source = M.defineSource('file:///' + path, text);
      list.add(source);
      source.delete();
    }
    return list;
  }

  function withUri(text, fn) {
    const uri = M.Uri.fromString(text);
    try {
      return fn(uri);
    } finally {
      uri.delete();
    }
  }

  // A lint result as the page's plain records (levels as the module gives them); the result is released.
  const records = (result) => pageRecords.diagnosticRecords(result, false);

  // The allocator's count of bytes in use (mallinfo's uordblks); `done` frees the buffer it reads into.
  function heapMeter() {
    const info = M._malloc(64);
    return {
      inUse: () => (M._mallinfo(info), M.HEAP32[(info >> 2) + 7]),
      done: () => M._free(info),
    };
  }

  return { stdlib, newService, sourceList, withUri, records, heapMeter };
}

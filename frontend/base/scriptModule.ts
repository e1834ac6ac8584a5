// Imports an emcc-built module loader that the page serves as a plain asset: fetched as text and imported from an
// object address, so the same code runs on the main thread and in a worker, whatever content type the host
// gives the asset. The loader then finds its wasm file through the `locateFile` its caller hands the factory.
export async function importScriptModule(path: string): Promise<unknown> {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  const url = URL.createObjectURL(new Blob([await response.text()], { type: 'application/javascript' }));
  try {
    return await import(/* @vite-ignore */ url);
  } finally {
    URL.revokeObjectURL(url);
  }
}

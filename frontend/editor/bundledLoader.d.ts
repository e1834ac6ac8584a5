// The compiler module's loader, bundled into the compiler worker's script by the page build (vite.config.ts);
// null when the page was built without the module.
declare module 'virtual:libvoxc-loader' {
  const factory: ((arg: unknown) => Promise<unknown>) | null;
  export default factory;
}

// Declarations of module.mjs for the page's TypeScript tests, which load the module in node through it.
import type { LibvoxcModule, LibvoxcModuleArg } from './libvoxc';

export const repo: string;
export const build: string;
export const moduleDir: string;
export const fixturesDir: string;
export const stdlibDir: string;
export function loadModule(options?: Partial<LibvoxcModuleArg>): Promise<LibvoxcModule>;
export function corpusWithErrors(): Record<string, string>;
export function stdlibFiles(): Record<string, string>;
export function loadPageRecords(): Promise<typeof import('../../frontend/editor/compilerRecords')>;

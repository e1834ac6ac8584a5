// Declarations of module.mjs for the page's TypeScript tests, which load the engine in node through it.
import type { lumatrace } from '../liblumatrace';

export const repo: string;
export const build: string;
export const moduleDir: string;
export const dumpTool: string;
export const vexorinPath: string;
export const corpusDir: string;
export function loadModule(): Promise<lumatrace.Module>;

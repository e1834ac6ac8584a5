// The editor library, set up once for the whole page: its five workers come from the page's own bundled assets
// (never from the network), and the 岚枢 language is known by its id so that models of ".vx" files carry it.
import * as monaco from 'monaco-editor';
import EditorWorker from 'monaco-editor/editor/editor.worker?worker';
import CssWorker from 'monaco-editor/language/css/css.worker?worker';
import HtmlWorker from 'monaco-editor/language/html/html.worker?worker';
import JsonWorker from 'monaco-editor/language/json/json.worker?worker';
import TsWorker from 'monaco-editor/language/typescript/ts.worker?worker';
import { editorWorkerKind, type EditorWorkerKind } from './editorOptions';

export const VEXORIN_LANGUAGE = 'vexorin';

const WORKERS: Record<EditorWorkerKind, new () => Worker> = {
  editor: EditorWorker,
  css: CssWorker,
  html: HtmlWorker,
  json: JsonWorker,
  typescript: TsWorker,
};

let installed = false;

export function setUpMonaco(): typeof monaco {
  if (installed) return monaco;
  installed = true;
  (self as unknown as { MonacoEnvironment: monaco.Environment }).MonacoEnvironment = {
    getWorker: (_workerId: string, label: string) => new WORKERS[editorWorkerKind(label)](),
  };
  if (!monaco.languages.getLanguages().some((l) => l.id === VEXORIN_LANGUAGE)) {
    monaco.languages.register({ id: VEXORIN_LANGUAGE, extensions: ['.vx'], aliases: ['岚枢', 'Vexorin'] });
  }
  return monaco;
}

export { monaco };

// What an editor adds while it shows a 岚枢 (".vx") file, and drops for any other file: the diagnostic markers
// and the highlighting engine's colours. The code editor view creates each feature when it
// first shows a ".vx" file, moves it along on every switch between ".vx" files, and destroys it otherwise.
import type { editor } from 'monaco-editor';
import { WasmHighlighter } from '../highlight/highlightStore';
import { DiagnosticMarkerSync, type MarkerSink } from './diagnosticMarkers';
import { monaco } from './monacoSetup';
import { useVexorinStore } from './vexorinStore';

export interface SourceFeature {
  switchFile(fileName: string, isDark: boolean): void;
  updateTheme(isDark: boolean): void;
  destroy(): void;
}

export type SourceFeatureFactory = (
  editor: editor.IStandaloneCodeEditor,
  fileName: string,
  isDark: boolean,
) => SourceFeature;

const SEVERITY = {
  error: monaco.MarkerSeverity.Error,
  warning: monaco.MarkerSeverity.Warning,
  info: monaco.MarkerSeverity.Info,
  hint: monaco.MarkerSeverity.Hint,
};

const monacoMarkers: MarkerSink = {
  setMarkers(model, owner, markers) {
    const target = model as editor.ITextModel;
    if (target.isDisposed()) return;
    monaco.editor.setModelMarkers(
      target,
      owner,
      markers.map((m) => ({ ...m, severity: SEVERITY[m.severity] })),
    );
  },
};

// The markers follow the language store's diagnostics of the file the editor shows.
const diagnosticMarkers: SourceFeatureFactory = (ed, fileName) => {
  let shown = fileName;
  const diagnostics = () => {
    const s = useVexorinStore.getState();
    return { diagnostics: s.getDiagnosticsForFile(shown), version: s.diagnosticsVersion };
  };
  const sync = new DiagnosticMarkerSync(fileName, diagnostics, ed.getModel(), monacoMarkers);
  return {
    switchFile(next) {
      shown = next;
      sync.updateFile(next, ed.getModel());
    },
    updateTheme() {},
    destroy: () => sync.destroy(),
  };
};

const highlighter: SourceFeatureFactory = (ed, fileName, isDark) => {
  const h = new WasmHighlighter(ed, fileName, isDark);
  return {
    switchFile: (next, dark) => void h.switchFile(next, dark),
    updateTheme: (dark) => h.updateTheme(dark),
    destroy: () => h.destroy(),
  };
};

const factories: SourceFeatureFactory[] = [diagnosticMarkers, highlighter];

export function registerSourceFeature(factory: SourceFeatureFactory): void {
  factories.push(factory);
}

export const sourceFeatureFactories = (): readonly SourceFeatureFactory[] => factories;

export const isSourceFile = (fileName: string) => fileName.endsWith('.vx');

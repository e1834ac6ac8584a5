// One editor tab's text in the code editor. The editor is made once per component; a tab switch hands it another
// file, whose text model replaces the shown one (the old model goes 100 ms later, when the editor is done with it).
import { Box } from '@mui/material';
import type { editor } from 'monaco-editor';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { ContextMenu, type MenuPosition } from '../base/ContextMenu';
import { useCursorStore } from '../base/cursorStore';
import { DisposableSlot, DisposableStore, listen, toDisposable } from '../base/disposables';
import { utf16Column } from '../base/textColumns';
import { useLayoutStore, type EditorSettings, type FontSettings } from '../base/layoutStore';
import { modelText } from '../base/modelText';
import { useProjectStore } from '../project/projectStore';
import { runEditorCommand } from './editorCommands';
import { editorMenuItems, runEditorMenuEntry } from './editorMenu';
import { useEditorStore } from './editorStore';
import {
  EDITOR_THEME,
  creationOptions,
  fontOptions,
  languageIdFor,
  modelOptions,
  modelUri,
  readOnlyOptions,
  settingOptions,
  themeData,
  type EditorColors,
} from './editorOptions';
import { addLanguageActions, languageFeatures, registerVexorinLanguage } from './languageRegistration';
import { monaco, setUpMonaco } from './monacoSetup';
import { nextChangeSeq, type SourceChange } from './sourceEdits';
import { isSourceFile, sourceFeatureFactories, type SourceFeature } from './sourceFeatures';
import type { TextDocumentModel } from './textDocumentModel';

export interface CodeEditorViewProps {
  model: TextDocumentModel;
  isDark?: boolean;
  colors: EditorColors;
  editorSettings: EditorSettings;
  fontSettings: FontSettings;
  fileName: string;
  onContentChange(text: string, change?: SourceChange): void;
  modelVersion: number;
  readOnly?: boolean;
}

const MODEL_DISPOSE_DELAY_MS = 100;

// A fresh editor model for a file; one left under the same address (an earlier tab of that file) goes first.
function createEditorModel(fileName: string, text: string, settings: EditorSettings): editor.ITextModel {
  const uri = monaco.Uri.parse(modelUri(fileName));
  monaco.editor.getModel(uri)?.dispose();
  const model = monaco.editor.createModel(text, languageIdFor(fileName), uri);
  model.updateOptions(modelOptions(settings));
  return model;
}

// A change of the editor's text as the compiler copies take it: its stretches, 0-based, each in the text left by
// the one before it (the editor lists a change's stretches from the end of the text back, so that holds), or none
// for a change that replaced the whole text or its line breaks.
function sourceChangeOf(model: editor.ITextModel, e: editor.IModelContentChangedEvent): SourceChange {
  const seq = nextChangeSeq(model);
  if (e.isFlush || e.isEolChange) return { model, seq, edits: null };
  const edits = e.changes.map(({ range, text }) => ({
    startLine: range.startLineNumber - 1,
    startCol: range.startColumn - 1,
    endLine: range.endLineNumber - 1,
    endCol: range.endColumn - 1,
    newText: text,
  }));
  // Stretches listed otherwise would each have to be moved by the ones before them: the whole text goes then.
  const backwards = edits.every(
    (edit, i) =>
      i === 0 ||
      edit.endLine < edits[i - 1].startLine ||
      (edit.endLine === edits[i - 1].startLine && edit.endCol <= edits[i - 1].startCol),
  );
  return { model, seq, edits: backwards ? edits : null };
}

// The editor library cancels its own pending work with a rejection named "Canceled"; nobody needs to hear of it.
function ignoreCancellations(e: PromiseRejectionEvent): void {
  const reason = e.reason as { name?: unknown; message?: unknown } | null;
  if (reason && (reason.name === 'Canceled' || reason.message === 'Canceled')) e.preventDefault();
}

// The status bar and the breadcrumbs show the cursor of the editor shown: told after every move, and again when
// the editor is made (a return from the settings) or given another file (a tab switch, a jump into another file).
function reportCursor(ed: editor.IStandaloneCodeEditor): void {
  const position = ed.getPosition();
  const selection = ed.getSelection();
  const shown = ed.getModel();
  if (!position) return;
  const store = useCursorStore.getState();
  store.setCursorPosition(position.lineNumber, position.column);
  // Measured by offsets: copying the selected text out would copy the whole file after "select all".
  store.setSelectionLength(
    selection && shown
      ? shown.getOffsetAt(selection.getEndPosition()) - shown.getOffsetAt(selection.getStartPosition())
      : 0,
  );
}

export function CodeEditorView(props: CodeEditorViewProps) {
  const { fileName, model, modelVersion, colors, fontSettings, editorSettings } = props;
  const isDark = props.isDark !== false;
  const readOnly = props.readOnly ?? false;
  const container = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const editorRef = useRef<editor.IStandaloneCodeEditor | null>(null);
  const shownFile = useRef(fileName);
  const features = useRef<SourceFeature[]>([]);
  const textListener = useRef(new DisposableSlot());
  const retiring = useRef(new Map<ReturnType<typeof setTimeout>, editor.ITextModel>());
  const [menu, setMenu] = useState<{ position: MenuPosition; hasSelection: boolean } | null>(null);
  const pendingGoto = useProjectStore((s) => s.pendingGoto);

  // Mirrors every change of the shown model into the tab's model and reports the whole text with the change.
  const followText = (editorModel: editor.ITextModel) => {
    textListener.current.value = editorModel.onDidChangeContent((e) => {
      const change = sourceChangeOf(editorModel, e);
      const text = modelText(editorModel);
      const tab = latest.current.model;
      if (text !== tab.getText()) tab.setText(text);
      latest.current.onContentChange(text, change);
    });
  };

  const placeFeatures = (ed: editor.IStandaloneCodeEditor, file: string, dark: boolean) => {
    if (!isSourceFile(file)) {
      for (const f of features.current) f.destroy();
      features.current = [];
    } else if (features.current.length === 0) {
      features.current = sourceFeatureFactories().map((make) => make(ed, file, dark));
    } else {
      for (const f of features.current) f.switchFile(file, dark);
    }
  };

  useLayoutEffect(() => {
    setUpMonaco();
    registerVexorinLanguage();
    // Let go of together when the component goes, the last made first.
    const resources = new DisposableStore();
    resources.add(listen(window, 'unhandledrejection', ignoreCancellations));
    const p = latest.current;
    const dark = p.isDark !== false;
    monaco.editor.defineTheme(EDITOR_THEME, themeData(p.colors, dark));
    const editorModel = createEditorModel(p.fileName, p.model.getText(), p.editorSettings);
    // Whichever model the editor shows at the end goes after the editor.
    let shownAtEnd: editor.ITextModel | null = null;
    resources.add(toDisposable(() => shownAtEnd && !shownAtEnd.isDisposed() && shownAtEnd.dispose()));
    const ed = resources.add(
      monaco.editor.create(container.current!, {
        ...creationOptions(p.fontSettings, p.editorSettings, p.readOnly ?? false),
        model: editorModel,
      }),
    );
    editorRef.current = ed;
    resources.add(toDisposable(() => (editorRef.current = null)));
    shownFile.current = p.fileName;
    // Ctrl+click belongs to the 岚枢 definition navigation alone.
    try {
      ed.getContribution('editor.contrib.gotodefinitionatposition')?.dispose();
    } catch {
      // an editor without it
    }
    const retired = retiring.current;
    resources.add(
      toDisposable(() => {
        for (const [timer, old] of retired) {
          clearTimeout(timer);
          if (!old.isDisposed()) old.dispose();
        }
        retired.clear();
      }),
    );

    // Told in the next frame, after the editor has drawn its part of it: the status bar's new text then joins the
    // layout that frame does anyway. Told on a timer, it took a frame of its own (a layout and a paint of the whole
    // page) after every key; told at once, an extra layout before the editor's drawing.
    let cursorFrame = 0;
    resources.add(toDisposable(() => cancelAnimationFrame(cursorFrame)));
    resources.add(
      ed.onDidChangeCursorSelection(() => {
        if (cursorFrame !== 0) return;
        cursorFrame = requestAnimationFrame(() => {
          cursorFrame = 0;
          reportCursor(ed);
        });
      }),
    );
    reportCursor(ed);
    resources.add(textListener.current);
    followText(editorModel);
    // The title bar's undo and redo act on this editor as its own keys do; the page's keys run its commands (the
    // page saves on its own key, so a re-bound save leaves Ctrl+S free here too).
    const history = (command: 'undo' | 'redo') => () => {
      ed.focus();
      ed.trigger('title-bar', command, null);
    };
    useEditorStore.getState().attachEditor({
      undo: history('undo'),
      redo: history('redo'),
      run: (command) => void runEditorCommand(ed, command),
    });
    resources.add(toDisposable(() => useEditorStore.getState().attachEditor(null)));
    resources.add(
      ed.onContextMenu((e) => {
        e.event.preventDefault();
        e.event.stopPropagation();
        const selection = ed.getSelection();
        setMenu({
          position: { mouseX: e.event.posx, mouseY: e.event.posy },
          hasSelection: !!selection && !selection.isEmpty(),
        });
      }),
    );
    // A jump to another file opens it through the project store; the cursor follows once it is shown.
    resources.add(
      addLanguageActions(ed, async (path, line, col) => {
        const project = useProjectStore.getState();
        await project.openFile(path);
        project.setPendingGoto({ line, col });
      }),
    );
    languageFeatures.setCurrentFile(p.fileName);
    resources.add(
      toDisposable(() => {
        for (const f of features.current) f.destroy();
        features.current = [];
      }),
    );
    placeFeatures(ed, p.fileName, dark);
    // First of all, the tab keeps the text the editor shows.
    resources.add(
      toDisposable(() => {
        shownAtEnd = ed.getModel();
        try {
          if (shownAtEnd && shownAtEnd.getValue() !== latest.current.model.getText())
            latest.current.model.setText(shownAtEnd.getValue());
        } catch {
          // the text is the tab model's already
        }
      }),
    );
    return () => resources.dispose();
    // Made once; later prop changes reach the editor through the effects below.
  }, []);

  // Another file: its own model, the old one retired shortly after.
  useLayoutEffect(() => {
    const ed = editorRef.current;
    if (!ed || shownFile.current === fileName) return;
    shownFile.current = fileName;
    const old = ed.getModel();
    const next = createEditorModel(fileName, model.getText(), latest.current.editorSettings);
    ed.setModel(next);
    reportCursor(ed);
    ed.updateOptions(readOnlyOptions(readOnly));
    followText(next);
    if (old && old !== next) {
      const timer = setTimeout(() => {
        retiring.current.delete(timer);
        if (!old.isDisposed()) old.dispose();
      }, MODEL_DISPOSE_DELAY_MS);
      retiring.current.set(timer, old);
    }
    placeFeatures(ed, fileName, latest.current.isDark !== false);
    languageFeatures.setCurrentFile(fileName);
    if (!useProjectStore.getState().pendingGoto) ed.setScrollPosition({ scrollTop: 0, scrollLeft: 0 });
    // Only a change of file matters here; the model belongs to that file.
  }, [fileName]);

  // Text the tab model took from the stored contents (only a tab without unsaved edits ever takes it).
  useEffect(() => {
    const shown = editorRef.current?.getModel();
    if (!shown) return;
    const text = model.getText();
    if (shown.getValue() === text) return;
    shown.pushEditOperations([], [{ range: shown.getFullModelRange(), text }], () => null);
  }, [model, modelVersion]);

  useEffect(() => {
    editorRef.current?.updateOptions(readOnlyOptions(readOnly));
  }, [readOnly]);

  useEffect(() => {
    const ed = editorRef.current;
    if (!ed) return;
    monaco.editor.defineTheme(EDITOR_THEME, themeData(colors, isDark));
    monaco.editor.setTheme(EDITOR_THEME);
    for (const f of features.current) f.updateTheme(isDark);
  }, [colors, isDark]);

  useEffect(() => {
    editorRef.current?.updateOptions(fontOptions(fontSettings));
  }, [fontSettings]);

  useEffect(() => {
    const ed = editorRef.current;
    if (!ed) return;
    ed.updateOptions(settingOptions(editorSettings));
    ed.getModel()?.updateOptions(modelOptions(editorSettings));
  }, [editorSettings]);

  // A position asked for by the outline, the problems list or a jump to another file: taken at once, applied in
  // the next frame (after the file it belongs to is shown).
  useEffect(() => {
    if (!editorRef.current || !pendingGoto) return;
    useProjectStore.getState().setPendingGoto(null);
    requestAnimationFrame(() => {
      const ed = editorRef.current;
      if (!ed) return;
      const shown = ed.getModel();
      const line = pendingGoto.line;
      const text = shown && line >= 1 && line <= shown.getLineCount() ? shown.getLineContent(line) : '';
      ed.setPosition({ lineNumber: line, column: utf16Column(text, pendingGoto.col - 1) + 1 });
      ed.revealLineInCenter(pendingGoto.line, monaco.editor.ScrollType.Immediate);
      ed.focus();
    });
  }, [pendingGoto]);

  return (
    <Box sx={{ width: '100%', height: '100%', position: 'relative' }}>
      <Box ref={container} data-testid="code-editor" data-file={fileName} sx={{ position: 'absolute', inset: 0 }} />
      <ContextMenu
        items={editorMenuItems(menu?.hasSelection ?? false, useLayoutStore.getState().keyBindings)}
        position={menu?.position ?? null}
        minWidth={200}
        onClose={() => setMenu(null)}
        onAction={(id) => {
          const ed = editorRef.current;
          if (ed) void runEditorMenuEntry(ed, id);
        }}
      />
    </Box>
  );
}

// 岚枢 in the editor library: the language with its base token grammar (the highlighting engine paints the real
// colours over it), the seven providers registered once for the page, and the two actions each editor adds.
import type { editor, IDisposable, languages } from 'monaco-editor';
import { DisposableStore } from '../base/disposables';
import { GOTO_DEFINITION_ACTION } from './editorCommands';
import { useEditorStore } from './editorStore';
import { monaco, VEXORIN_LANGUAGE } from './monacoSetup';
import {
  createLanguageFeatures,
  pageLanguageClient,
  type ChoiceList,
  type FeatureEditor,
  type FeatureModel,
} from './languageProviders';

export const SMART_ENTER_ACTION = 'vexorin.smartEnter';

// The base grammar: comments, quoted strings, a few words, numbers and identifiers. The editor reads comments and
// strings from it (no suggestions pop up while typing in one); everything else goes a run at a time, since a line
// of Han text matched one character after another takes the editor's background pass seconds over a long file,
// and until that pass reaches a line the editor cannot tell a comment there from code.
export const VEXORIN_GRAMMAR: languages.IMonarchLanguage = {
  keywords: [
    'if',
    'else',
    'for',
    'while',
    'return',
    'class',
    'func',
    'var',
    'let',
    'const',
    'import',
    'export',
    'new',
    'this',
    'true',
    'false',
    'null',
  ],
  tokenizer: {
    root: [
      [/\/\/.*$/, 'comment'],
      [/\/\*/, 'comment', '@comment'],
      [/"[^"]*"/, 'string'],
      [/'[^']*'/, 'string'],
      [/\b\d+(\.\d+)?\b/, 'number'],
      [/[a-zA-Z_]\w*/, { cases: { '@keywords': 'keyword', '@default': 'identifier' } }],
      [/[^/"'\w]+/, ''],
    ],
    comment: [
      [/\*\//, 'comment', '@pop'],
      [/[^*]+/, 'comment'],
      [/./, 'comment'],
    ],
  },
};

// The page's one set of features, shared by every editor.
export const languageFeatures = createLanguageFeatures(pageLanguageClient, {
  completion: monaco.languages.CompletionItemKind,
  symbol: monaco.languages.SymbolKind,
});

const asModel = (model: editor.ITextModel) => model as unknown as FeatureModel;

// Registered once per editor library instance: a re-created editor finds them in place.
const registered = new WeakSet<object>();

export function registerVexorinLanguage(): void {
  if (registered.has(monaco)) return;
  registered.add(monaco);
  monaco.languages.setMonarchTokensProvider(VEXORIN_LANGUAGE, VEXORIN_GRAMMAR);
  const f = languageFeatures;
  const id = VEXORIN_LANGUAGE;
  monaco.languages.registerCompletionItemProvider(id, {
    triggerCharacters: ['.', '@', '=', ':'],
    provideCompletionItems: (model, position, context) =>
      f.provideCompletionItems(asModel(model), position, context.triggerCharacter) as languages.CompletionList,
  });
  monaco.languages.registerHoverProvider(id, {
    provideHover: (model, position) => f.provideHover(asModel(model), position),
  });
  monaco.languages.registerSignatureHelpProvider(id, {
    signatureHelpTriggerCharacters: ['(', ','],
    provideSignatureHelp: (model, position) => f.provideSignatureHelp(asModel(model), position),
  });
  monaco.languages.registerRenameProvider(id, {
    provideRenameEdits: (model, position, newName) =>
      f.provideRenameEdits(asModel(model), position, newName) as Promise<languages.WorkspaceEdit>,
    resolveRenameLocation: (model, position) => f.resolveRenameLocation(asModel(model), position),
  });
  monaco.languages.registerDocumentFormattingEditProvider(id, {
    provideDocumentFormattingEdits: (model) => f.provideDocumentFormattingEdits(asModel(model)),
  });
  monaco.languages.registerDocumentSymbolProvider(id, {
    provideDocumentSymbols: (model) => f.provideDocumentSymbols(asModel(model)),
  });
  monaco.languages.registerCodeActionProvider(id, {
    provideCodeActions: (model, range) =>
      f.provideCodeActions(asModel(model), range) as Promise<languages.CodeActionList>,
  });
  // A rename's edits of other files go through the tabs and the disk.
  f.setOtherFileEditor((edits) => useEditorStore.getState().editFiles(edits));
  f.startReadinessPolling();
}

// The smart-enter choice: a completion provider that answers the next request once, then unregisters.
function offerChoices(list: ChoiceList, target: FeatureEditor): void {
  let once: IDisposable | null = null;
  once = monaco.languages.registerCompletionItemProvider(VEXORIN_LANGUAGE, {
    provideCompletionItems: () => {
      once?.dispose();
      once = null;
      return {
        suggestions: list.entries.map((e) => ({
          label: e.label,
          kind: monaco.languages.CompletionItemKind.EnumMember,
          insertText: e.insertText,
          range: list.range,
          sortText: e.sortText,
          preselect: e.preselect,
        })),
      };
    },
  });
  target.setPosition({ lineNumber: list.range.startLineNumber, column: list.range.startColumn });
  target.trigger('smartEnter', 'editor.action.triggerSuggest', {});
}

// The two actions of one editor, with its Ctrl+click and its cross-file jump; disposing ends them.
export function addLanguageActions(
  ed: editor.IStandaloneCodeEditor,
  openAt: (path: string, line: number, column: number) => Promise<void>,
): IDisposable {
  const f = languageFeatures;
  const target = ed as unknown as FeatureEditor;
  f.setNavigationCallback(openAt);
  f.setChoiceCallback(offerChoices);
  const actions = new DisposableStore();
  actions.add(
    ed.addAction({
      id: GOTO_DEFINITION_ACTION,
      label: '转到定义',
      keybindings: [monaco.KeyCode.F12],
      run: () => f.gotoDefinition(target),
    }),
  );
  actions.add(
    ed.addAction({
      id: SMART_ENTER_ACTION,
      label: '智能键入',
      keybindings: [monaco.KeyMod.CtrlCmd | monaco.KeyCode.Enter],
      run: () => f.smartEnter(target),
    }),
  );
  actions.add(
    ed.onMouseDown((e) => {
      const { ctrlKey, shiftKey, altKey } = e.event;
      if (!ctrlKey || shiftKey || altKey || e.target.type !== monaco.editor.MouseTargetType.CONTENT_TEXT) return;
      e.event.preventDefault();
      // The press has placed the cursor under the pointer by the time the action reads it.
      const at = e.target.position;
      if (at) ed.setPosition(at);
      void f.gotoDefinition(target);
    }),
  );
  return actions;
}

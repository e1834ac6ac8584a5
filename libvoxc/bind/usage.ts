// How the page uses the compiler module, checked against libvoxc.d.ts by tsc (nothing here runs).
import libvoxc, {
  type CodeActionResult,
  type DefinitionResult,
  type Diagnostic,
  type FormattingResult,
  type HighlightResult,
  type LibvoxcModule,
  type MarkupContent,
  type ReferenceResult,
  type RenameResult,
  type RenameSymbolInfo,
  type SignatureHelpResult,
  type SmartEnterResult,
  type SourceElementsResult,
  type WorkspaceElementsResult,
} from './libvoxc';

interface DiagnosticRecord {
  uri: string;
  startLine: number;
  startCol: number;
  endLine: number;
  endCol: number;
  message: string;
  level: number;
  key: string;
}

function toRecord(d: Diagnostic): DiagnosticRecord {
  const uri = d.uri;
  const range = d.range;
  const start = range.start;
  const end = range.end;
  const record = {
    uri: uri.getLocalPath().replace(/^\/+/, ''),
    startLine: start.line,
    startCol: start.column,
    endLine: end.line,
    endCol: end.column,
    message: d.message,
    level: d.level.value,
    key: d.key,
  };
  for (const handle of [end, start, range, uri]) handle.delete();
  return record;
}

export async function openProject(
  files: Array<{ relativePath: string; content: string }>,
): Promise<DiagnosticRecord[]> {
  const M: LibvoxcModule = await libvoxc({ locateFile: (name) => '/libvoxc/' + name });
  M.FS.mkdir('/stdlib');
  M.FS.writeFile('/stdlib/基础.vx', '类 对象\n结束 类\n');

  const options = new M.Options();
  options.ideMode = true;
  options.platform = M.TargetPlatform.HTML;
  options.sourceVersion = M.SourceVersion.VERSION_4_7;
  options.logLevel = M.LogLevel.WARNING;
  options.addSearchPrefix('stdlib', '/stdlib');
  const android = options.android;
  android.gradle = true;
  options.android = android;
  android.delete();

  const context = new M.Context(options);
  const service = new M.IDEService(context);
  const sources = new M.SourceList();
  for (const file of files) sources.add(M.defineSource('file:///' + file.relativePath, file.content));
  const compiled: boolean = service.compileSources(sources);

  const uri = M.Uri.fromString('file:///' + files[0].relativePath);
  service.didChangeSource(uri, '类 甲\n结束 类\n');
  // The file tree's notifications.
  const created = M.Uri.fromString('file:///src/新.vx');
  const renamed = M.Uri.fromString('file:///src/另.vx');
  service.didCreateSource(created, '');
  service.didRenameSource(created, renamed);
  service.didDeleteSource(renamed);
  service.cancel();
  const reopened: boolean = service.compileFiles(['/p/src/新.vx']);
  const change = new M.TextChange();
  change.newText = '乙';
  service.didChangeSourceIncremental(uri, change);
  const result = service.lintFile(uri);
  const json: string = result.toJson();
  const list = service.lintAll().diagnostics;
  const records: DiagnosticRecord[] = [];
  for (let i = 0; i < list.size(); ++i) records.push(toRecord(list.get(i)));

  const params = new M.CompletionParams();
  params.uri = uri;
  params.partial = '甲';
  params.triggerChar = '';
  const completion = service.complete(params);
  const firstLabel: string = completion.items.get(0).label;
  const completionJson: string = completion.toJson();
  void [firstLabel, completionJson];
  const mapping = new M.SourceMapping('/out/line-map.bin');
  const line: number = mapping.getSourceLine('Main.java', 3).line;
  const modified: bigint = sources.get(0).lastModified();

  const compiler = new M.Compiler(context);
  compiler.setTaskListener({ onTaskEnd: (kind) => void kind });
  compiler.setDiagnosticHandler({ report: (d) => void toRecord(d) });
  compiler.compileFiles(['/stdlib/基础.vx']);

  // @ts-expect-error an address text is no Uri
  service.lintFile('file:///a.vx');
  // @ts-expect-error didDeleteSource takes one argument
  service.didDeleteSource(uri, uri);
  // @ts-expect-error CursorParams has no constructor
  new M.CursorParams();
  // @ts-expect-error enumerations are objects with a value, not numbers
  options.logLevel = 2;

  const formatting: FormattingResult = service.format(uri);
  const smart: SmartEnterResult = service.smartEnter(params);
  const actions: CodeActionResult = service.generateEvent(params);
  const hover: MarkupContent = service.hover(params);
  const signatureParams = new M.SignatureHelpParams();
  signatureParams.uri = uri;
  const signature: SignatureHelpResult = service.signatureHelp(signatureParams);
  // @ts-expect-error format takes a Uri, not a plain string
  service.format('file:///a.vx');
  void [formatting, smart, actions, hover.text, signature.activeParameter];

  const highlights: HighlightResult = service.highlight(uri);
  const outline: SourceElementsResult = service.sourceElements(uri);
  const found: WorkspaceElementsResult = service.workspaceElements('甲');
  const kind: number = highlights.highlights.get(0).kind.value;
  const byUri: string = found.toJson();
  void [outline, kind, byUri];

  const definition: DefinitionResult = service.findDefinition(params);
  const references: ReferenceResult = service.findReferences(params);
  const renameInfo: RenameSymbolInfo = service.prepareRename(params);
  const renameResult: RenameResult = service.rename(params, '新名字');
  const editedUris = renameResult.projectEdit.fileEdits.keys();
  // @ts-expect-error rename needs the new name
  service.rename(params);
  void [definition.location.uri, references.locations.size(), renameInfo.kind, editedUris.size()];

  const formatted: string = M.IDEService.formatText('类 甲\n结束 类\n');
  const position = new M.Position();
  const closing: string = M.IDEService.newLine('如果 真 则', position);
  const steps: number = M.IDEService.indentAdvance('如果 真 则', 6);

  void [compiled, reopened, json, line, modified, formatted, closing, steps];
  return records;
}

// The worker's side of each request the page sends: arguments made from project-relative paths and 0-based
// positions, results turned into the plain records the page receives (every handle released).
import type * as Voxc from './libvoxc';

interface RangeRecord {
  startLine: number;
  startCol: number;
  endLine: number;
  endCol: number;
}
type EditRecord = RangeRecord & { newText: string };

const toFileUri = (path: string) => 'file:///' + path.replace(/\\/g, '/');

function rangeRecord(range: Voxc.Range): RangeRecord {
  const start = range.start;
  const end = range.end;
  const record = { startLine: start.line, startCol: start.column, endLine: end.line, endCol: end.column };
  for (const handle of [end, start, range]) handle.delete();
  return record;
}

function editRecords(list: Voxc.TextEditList): EditRecord[] {
  const out: EditRecord[] = [];
  for (let i = 0; i < list.size(); ++i) {
    const edit = list.get(i);
    out.push({ ...rangeRecord(edit.range), newText: edit.newText });
    edit.delete();
  }
  list.delete();
  return out;
}

export function pageRequests(M: Voxc.LibvoxcModule, service: Voxc.IDEService, path: string) {
  const uri = M.Uri.fromString(toFileUri(path));
  const made: Voxc.EmbindObject[] = [];
  const cursor = (line: number, column: number): Voxc.CompletionParams => {
    const params = new M.CompletionParams();
    made.push(params);
    params.uri = uri;
    const position = new M.Position();
    position.line = line;
    position.column = column;
    params.position = position;
    position.delete();
    return params;
  };

  const change = new M.TextChange();
  const range = change.range;
  const start = range.start;
  start.line = 2;
  start.column = 4;
  range.start = start;
  change.range = range;
  change.newText = '乙';
  service.didChangeSourceIncremental(uri, change);
  for (const handle of [start, range, change]) handle.delete();

  const format: EditRecord[] = editRecords(service.format(uri).edits);

  const hoverResult = service.hover(cursor(3, 4));
  const hover = {
    kind: hoverResult.kind.value === M.MarkupKind.MARKDOWN.value ? 'markdown' : 'plaintext',
    text: hoverResult.text,
  };
  hoverResult.delete();

  const signatureParams = new M.SignatureHelpParams();
  signatureParams.uri = uri;
  signatureParams.triggerChar = '(';
  const signatureResult = service.signatureHelp(signatureParams);
  const signature = { signature: signatureResult.signature, activeParameter: signatureResult.activeParameter };
  signatureResult.delete();
  signatureParams.delete();

  const smart = service.smartEnter(cursor(1, 15));
  const enums: string[] = [];
  const enumList = smart.enums;
  for (let i = 0; i < enumList.size(); ++i) enums.push(enumList.get(i));
  enumList.delete();
  const smartEnter =
    smart.kind.value === M.SmartEnterKind.UNDEFINED.value
      ? null
      : {
          kind: smart.kind.value,
          range: rangeRecord(smart.range),
          replaceFormat: smart.replaceFormat,
          enums,
          isTrue: smart.isTrue,
        };
  smart.delete();

  const actionResult = service.generateEvent(cursor(2, 4));
  const actionList = actionResult.actions;
  const actions: Array<{ title: string; edits: EditRecord[] }> = [];
  for (let i = 0; i < actionList.size(); ++i) {
    const action = actionList.get(i);
    actions.push({ title: action.title, edits: editRecords(action.edits) });
    action.delete();
  }
  actionList.delete();
  actionResult.delete();

  const highlightResult = service.highlight(uri);
  const highlightList = highlightResult.highlights;
  const highlights: Array<RangeRecord & { kind: number; tags: number[] }> = [];
  for (let i = 0; i < highlightList.size(); ++i) {
    const item = highlightList.get(i);
    const tagList = item.tags;
    const tags: number[] = [];
    for (let j = 0; j < tagList.size(); ++j) tags.push(tagList.get(j).value);
    highlights.push({ ...rangeRecord(item.range), kind: item.kind.value, tags });
    tagList.delete();
    item.delete();
  }
  highlightList.delete();
  highlightResult.delete();

  interface ElementNode {
    element: { kind: number; name: string; detail: string; range: RangeRecord; identifierRange: RangeRecord };
    children: ElementNode[];
  }
  const elementNodes = (list: Voxc.SourceElementList): ElementNode[] => {
    const out: ElementNode[] = [];
    for (let i = 0; i < list.size(); ++i) {
      const node = list.get(i);
      const info = node.element;
      out.push({
        element: {
          kind: info.kind.value,
          name: info.name,
          detail: info.detail,
          range: rangeRecord(info.range),
          identifierRange: rangeRecord(info.identifierRange),
        },
        children: elementNodes(node.children),
      });
      info.delete();
      node.delete();
    }
    list.delete();
    return out;
  };
  const outlineResult = service.sourceElements(uri);
  const outline = elementNodes(outlineResult.elements);
  outlineResult.delete();

  const workspaceResult = service.workspaceElements('相');
  const workspace: unknown = JSON.parse(workspaceResult.toJson()).elements ?? null;
  workspaceResult.delete();

  const locationRecord = (location: Voxc.Location) => {
    const address = location.uri;
    const record = { uri: address.getLocalPath(), ...rangeRecord(location.range) };
    for (const handle of [address, location]) handle.delete();
    return record;
  };
  const definitionResult = service.findDefinition(cursor(6, 9));
  const definition = {
    identifierRange: rangeRecord(definitionResult.identifierRange),
    location: locationRecord(definitionResult.location),
  };
  definitionResult.delete();
  const referenceResult = service.findReferences(cursor(6, 9));
  const locationList = referenceResult.locations;
  const locations = [];
  for (let i = 0; i < locationList.size(); ++i) locations.push(locationRecord(locationList.get(i)));
  const references = { identifierRange: rangeRecord(referenceResult.identifierRange), locations };
  for (const handle of [locationList, referenceResult]) handle.delete();
  const symbol = service.prepareRename(cursor(6, 9));
  const renameSymbol = { name: symbol.name, range: rangeRecord(symbol.range), kind: symbol.kind.value };
  symbol.delete();
  const renameResult = service.rename(cursor(6, 9), '求和');
  const projectEdit = renameResult.projectEdit;
  const fileEdits = projectEdit.fileEdits;
  const keys = fileEdits.keys();
  const renamed: Record<string, EditRecord[]> = {};
  for (let i = 0; i < keys.size(); ++i) {
    const key = keys.get(i);
    renamed[key.getLocalPath()] = editRecords(fileEdits.get(key));
    key.delete();
  }
  for (const handle of [keys, fileEdits, projectEdit, renameResult]) handle.delete();

  const formatted: string = M.IDEService.formatText('类 甲\n结束 类\n');
  for (const handle of [...made, uri]) handle.delete();
  return {
    format,
    hover,
    signature,
    smartEnter,
    actions,
    highlights,
    outline,
    workspace,
    definition,
    references,
    renameSymbol,
    renamed,
    formatted,
  };
}

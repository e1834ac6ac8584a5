// How the page uses the compiler module, checked against libvoxc.d.ts by tsc (nothing here runs). The page's
// own requests and their record converters are checked beside it (frontend/editor/compilerWorkerHandlers.ts and
// compilerRecords.ts, listed in tsconfig.json); this file holds the rest of the interface the page may reach.
import { diagnosticRecords, type DiagnosticRecord } from '../../frontend/editor/compilerRecords';
import libvoxc, {
  type CodeActionResult,
  type DefinitionResult,
  type FormattingResult,
  type HighlightResult,
  type KVLEntity,
  type KVLParsingResult,
  type LibvoxcModule,
  type MarkupContent,
  type ReferenceResult,
  type RenameResult,
  type RenameSymbolInfo,
  type SignatureHelpResult,
  type SmartEnterResult,
  type SourceElementsResult,
  type UIBindingEditResult,
  type ViewClassInfoResult,
  type WorkspaceElementsResult,
} from './libvoxc';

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
  const records: DiagnosticRecord[] = diagnosticRecords(service.lintAll(), false);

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
  compiler.setDiagnosticHandler({ report: (d) => void d.key });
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

  const layout: KVLParsingResult = service.parseKVLEntity('{按钮, 名称="确定"}');
  const root: KVLEntity | null = layout.root;
  const rootJson: string = root ? root.toJson() : new M.KVLEntity().toJson();
  // @ts-expect-error the layout text is a string
  service.parseKVLEntity(uri);
  void [layout.diagnostics.size(), rootJson];

  const info = new M.UIBindingSupportInfo();
  service.supportUIBinding(params, info);
  const designable: boolean = info.isSupport;
  const layoutText: string = service.getUIBindings(params, M.KVLSerializeFormat.KVL_FORMAT);
  const layoutEdits: UIBindingEditResult = service.editUIBindings(params, layoutText, M.KVLSerializeFormat.JSON_FORMAT);
  const classes: ViewClassInfoResult = service.scanUIClasses();
  const container: boolean = classes.viewClasses.get(0).isContainer;
  // @ts-expect-error the format is an enumeration value
  service.getUIBindings(params, 0);
  info.delete();
  void [designable, layoutEdits.edits.size(), container, classes.basicProperties.get(0).mangledName];

  const formatted: string = M.IDEService.formatText('类 甲\n结束 类\n');
  const position = new M.Position();
  const closing: string = M.IDEService.newLine('如果 真 则', position);
  const steps: number = M.IDEService.indentAdvance('如果 真 则', 6);

  void [compiled, reopened, json, line, modified, formatted, closing, steps];
  return records;
}

// 岚枢编译器模块 libvoxc 的声明：加载函数、模块对象上的全部绑定类、枚举、列表与函数。
//
// 约定：
// - 共享对象（Options、Context、Compiler、IDEService、Source、StringSource、KVLEntity、SourceMapping）由脚本持有一个引用，
//   调用 delete() 释放该引用；模块仍引用时对象继续存在。
// - 其余类都是值：读取记录类型的属性得到一份副本，写入则替换整个成员。每个取得的对象都需脚本 delete()。
// - 行号与列号从 0 开始，列以码点计。
// - 模块内部的 C++ 异常以 Error（越界时为 RangeError）抛给调用者，消息为异常文本；模块随后照常可用。
// - 参数个数不对，或参数无法转换为绑定的类型（例如需要 Uri 处传入文本、需要枚举处传入数字、整数超出范围），
//   在模块运行之前抛出异常（BindingError 或 TypeError），模块状态不变。

/** 每个绑定对象共有的操作。 */
export interface EmbindObject {
  /** 释放脚本持有的这个对象（或引用）。 */
  delete(): void;
  /** 是否已释放。 */
  isDeleted(): boolean;
  /** 同一对象的又一个句柄。 */
  clone(): this;
}

/** 枚举值：带有数值 value 的对象。 */
export interface EnumValue<T extends number = number> {
  readonly value: T;
}

export type SourceVersion = EnumValue<40 | 46 | 47>;
export type TaskKind = EnumValue<0 | 1 | 2 | 3 | 4>;
/** 诊断级别；FATAL（4）为模块内部的致命错误级别。 */
export type LogLevel = EnumValue<0 | 1 | 2 | 3 | 4>;
export type TargetPlatform = EnumValue<0 | 1 | 2 | 3 | 4 | 5 | 6 | 7>;
export type FriendlyNameKind = EnumValue<0 | 1 | 2>;
export type BuildProfile = EnumValue<0 | 1>;
export type CompletionItemKind = EnumValue<0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10>;
export type MarkupKind = EnumValue<0 | 1>;
export type ElementKind = EnumValue<0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9>;
export type ElementTag = EnumValue<0 | 1 | 2>;
export type SmartEnterKind = EnumValue<0 | 1 | 2 | 3>;
export type KVLSerializeFormat = EnumValue<0 | 1>;

/** 可增长的同类元素数组。 */
export interface List<T> extends EmbindObject {
  /** 第 index 个元素（记录为副本）；越界时抛出消息为 "vector" 的 RangeError。 */
  get(index: number): T;
  /** 替换第 index 个元素；越界时不做任何事。 */
  set(index: number, element: T): void;
  /** 追加到末尾。 */
  add(element: T): void;
  /** 移除第一个相等的元素，其余保持顺序。 */
  remove(element: T): void;
  isEmpty(): boolean;
  size(): number;
}

export interface UriList extends List<Uri> {}
export interface DiagnosticList extends List<Diagnostic> {}
export interface TextEditList extends List<TextEdit> {}
export interface CompletionItemList extends List<CompletionItem> {}
export interface LocationList extends List<Location> {}
export interface ElementTagList extends List<ElementTag> {}
export interface SemanticHighlightList extends List<SemanticHighlight> {}
export interface ElementInfoList extends List<ElementInfo> {}
export interface SourceElementList extends List<SourceElement> {}
export interface CodeActionList extends List<CodeAction> {}
export interface ViewEditablePropertyList extends List<ViewEditableProperty> {}
export interface ViewClassInfoList extends List<ViewClassInfo> {}
/** 共享源文件的列表；remove 按对象身份比较；add、set 不接受 null。 */
export interface SourceList extends List<Source> {}
export interface StringList extends List<string> {}

/** 字符串集合。 */
export interface StringSet extends EmbindObject {
  add(text: string): void;
  remove(text: string): void;
  contains(text: string): boolean;
  isEmpty(): boolean;
  size(): number;
}

/** 由五部分组成的地址。 */
export interface Uri extends EmbindObject {
  /** 路径部分。 */
  getLocalPath(): string;
}

/** 源文件（共享对象）。 */
export interface Source extends EmbindObject {
  /** 文件名（地址的最后一段）。 */
  getName(): string;
  /** 最后修改时间，自 Unix 纪元起的毫秒数；内存中的源为 0n。文件不存在时抛出异常。 */
  lastModified(): bigint;
  /** 全部内容；文件无法读取时为空。 */
  readContent(): string;
  getUri(): Uri;
  getPath(): string;
}

/** 内存中的源文件。 */
export interface StringSource extends Source {}

/** 零起的行、列，以及从文本开头起位于此位置之前的字符数。 */
export interface Position extends EmbindObject {
  line: number;
  column: number;
  index: number;
}

export interface Range extends EmbindObject {
  start: Position;
  end: Position;
}

/** 编译器的一条发现。 */
export interface Diagnostic extends EmbindObject {
  uri: Uri;
  range: Range;
  /** 消息目录中的键，可用于快速修复。 */
  key: string;
  /** 由目录格式化的中文消息。 */
  message: string;
  level: LogLevel;
}

/** 一次增量修改。 */
export interface TextChange extends EmbindObject {
  range: Range;
  newText: string;
}

/** 用 newText 替换 range 的文本。 */
export interface TextEdit extends EmbindObject {
  range: Range;
  newText: string;
}

/** 地址到修改列表的映射。 */
export interface ProjectEditMap extends EmbindObject {
  /** 全部键，按映射的遍历顺序。 */
  keys(): UriList;
  /** 该文件修改列表的副本；键不存在时抛出消息为 "unordered_map::at: key not found" 的 RangeError。 */
  get(uri: Uri): TextEditList;
  /** 插入或替换。 */
  put(uri: Uri, edits: TextEditList): void;
  contains(uri: Uri): boolean;
  isEmpty(): boolean;
  size(): number;
}

/** 涉及多个文件的修改。 */
export interface ProjectEdit extends EmbindObject {
  fileEdits: ProjectEditMap;
}

/** 光标处请求的参数；没有构造函数，请使用 CompletionParams 或 SignatureHelpParams。 */
export interface CursorParams extends EmbindObject {
  uri: Uri;
  position: Position;
  /** 保留，可为空。 */
  lineText: string;
}

export interface CompletionParams extends CursorParams {
  /** 已输入的前缀。 */
  partial: string;
  triggerChar: string;
}

export interface SignatureHelpParams extends CursorParams {
  triggerChar: string;
}

export interface CompletionItem extends EmbindObject {
  kind: CompletionItemKind;
  label: string;
  detail: string;
  sortKey: string;
  /** 用于使用统计的符号名。 */
  symbolName: string;
  insertText: string;
  extraEdits: TextEditList;
}

/** 带 toJson 的结果记录：toJson 返回紧凑的 JSON 文本，对象的键按字典序。 */
export interface JsonRecord extends EmbindObject {
  toJson(): string;
}

export interface CompletionResult extends JsonRecord {
  items: CompletionItemList;
}

export interface MarkupContent extends JsonRecord {
  kind: MarkupKind;
  text: string;
}

export interface Location extends EmbindObject {
  uri: Uri;
  range: Range;
}

export interface LintResult extends JsonRecord {
  diagnostics: DiagnosticList;
}

export interface SemanticHighlight extends EmbindObject {
  range: Range;
  kind: ElementKind;
  tags: ElementTagList;
}

export interface HighlightResult extends JsonRecord {
  highlights: SemanticHighlightList;
}

export interface FormattingResult extends JsonRecord {
  /** 通常是插入或删除的制表符。 */
  edits: TextEditList;
}

export interface ElementInfo extends EmbindObject {
  kind: ElementKind;
  tags: ElementTagList;
  name: string;
  /** 签名、类所在的包等。 */
  detail: string;
  /** 整个定义。 */
  range: Range;
  identifierRange: Range;
}

export interface SourceElement extends EmbindObject {
  element: ElementInfo;
  children: SourceElementList;
}

export interface SourceElementsResult extends JsonRecord {
  /** 顶层元素。 */
  elements: SourceElementList;
}

/** 项目中名称含关键字的符号，按地址分组；请通过 toJson 读取：{"elements": {地址文本: [元素信息], …}}。 */
export interface WorkspaceElementsResult extends JsonRecord {}

export interface SignatureHelpResult extends JsonRecord {
  signature: string;
  /** 正在输入的参数的文本。 */
  activeParameter: string;
}

export interface DefinitionResult extends JsonRecord {
  identifierRange: Range;
  location: Location;
}

export interface ReferenceResult extends JsonRecord {
  identifierRange: Range;
  locations: LocationList;
}

export interface RenameSymbolInfo extends JsonRecord {
  name: string;
  range: Range;
  kind: ElementKind;
}

export interface RenameResult extends JsonRecord {
  projectEdit: ProjectEdit;
}

export interface SmartEnterResult extends JsonRecord {
  kind: SmartEnterKind;
  range: Range;
  /** 含一个 "%s" 的文本。 */
  replaceFormat: string;
  enums: StringList;
  isTrue: boolean;
}

export interface CodeAction extends EmbindObject {
  title: string;
  edits: TextEditList;
}

export interface CodeActionResult extends JsonRecord {
  actions: CodeActionList;
}

/** 布局实体（共享对象）：组件的类名、名称属性、其余属性与子组件；toJson 返回带各部分范围的紧凑 JSON。 */
export interface KVLEntity extends EmbindObject {
  toJson(): string;
}

/** 布局代码的解析结果。 */
export interface KVLParsingResult extends JsonRecord {
  /** 根实体；文本中没有实体时为 null。 */
  root: KVLEntity | null;
  diagnostics: DiagnosticList;
}

export interface UIBindingSupportInfo extends JsonRecord {
  isSupport: boolean;
  /** 外围类的元素信息。 */
  element: ElementInfo;
}

export interface UIBindingEditResult extends JsonRecord {
  edits: TextEditList;
}

export interface ViewEditableProperty extends EmbindObject {
  name: string;
  type: string;
  mangledName: string;
}

export interface ViewClassInfo extends EmbindObject {
  name: string;
  mangledName: string;
  isContainer: boolean;
  viewProperties: ViewEditablePropertyList;
  containerProperties: ViewEditablePropertyList;
}

export interface ViewClassInfoResult extends JsonRecord {
  viewClasses: ViewClassInfoList;
  basicProperties: ViewEditablePropertyList;
}

/** 生成文件的一行对应的源文件与源行；未映射时 path 为空、line 为 0。 */
export interface SourceLine extends EmbindObject {
  path: string;
  line: number;
}

export interface AndroidAppConfig extends EmbindObject {
  appName: string;
  appIcon: string;
  minSdk: number;
  targetSdk: number;
  versionCode: number;
  versionName: string;
}

/** 安卓目标的选项；读取得到副本，修改后需整体赋回 options.android。 */
export interface AndroidOptions extends EmbindObject {
  appConfig: AndroidAppConfig;
  /** 是否生成 Gradle 项目布局。 */
  gradle: boolean;
}

/** 编译选项（共享对象）。 */
export interface Options extends EmbindObject {
  sourceVersion: SourceVersion;
  /** 为空时使用默认包名。 */
  packageName: string;
  outputDir: string;
  /** 行映射文件的输出路径。 */
  lineMapPath: string;
  debug: boolean;
  hardMode: boolean;
  /** 允许顶层语句。 */
  enableTopLevelStmt: boolean;
  friendlyName: FriendlyNameKind;
  ideMode: boolean;
  profile: BuildProfile;
  optimizeLevel: number;
  /** 关闭的检查；读取得到副本。 */
  lintDisable: StringSet;
  /** 只过滤诊断，不影响跟踪行。 */
  logLevel: LogLevel;
  platform: TargetPlatform;
  emitNamesPath: string;
  stableNamesPath: string;
  android: AndroidOptions;
  /** 在 scope 的搜索目录末尾追加 prefix（可重复）。 */
  addSearchPrefix(scope: string, prefix: string): void;
}

/** 一次编译的上下文（共享对象）。 */
export interface Context extends EmbindObject {}

/**
 * 编译阶段的监听者：只有对象自身的属性才算数，缺少的成员被跳过。Compiler 在解析（PARSE）、进入符号（ENTER）、
 * 属性分析（ATTRIBUTE）、降级（LOWER）与输出平台代码（FINAL）的开始与结束时调用，参数为 TaskKind 的数值；
 * 编译在某阶段后因错误停止时，之后的阶段不再通知。
 */
export interface TaskListener {
  onTaskBegin?(kind: number): void;
  onTaskEnd?(kind: number): void;
}

/** 诊断处理者：report 收到诊断的一份新副本，只在调用期间有效（需保留时请 clone()），不要 delete()。 */
export interface DiagnosticHandler {
  report?(diagnostic: Diagnostic): void;
}

/**
 * 源编译器（共享对象）：完整构建——解析、进入符号、属性分析（设计器构建时保留组件名称）、输出分析、优化
 * （optimizeLevel 大于 0 时）、降级，然后由目标平台输出代码到 outputDir，并把名称表写入 emitNamesPath。
 * 每一步在标准输出写一行 "Trace: "。输出目录或文件无法写入时报告 "output." 错误，编译结果为 false。
 */
export interface Compiler extends EmbindObject {
  /** 包装该对象并加入监听者（每次调用加入一个）。 */
  setTaskListener(listener: TaskListener): void;
  /** 包装该对象并作为上下文的诊断处理者，替换之前的处理者。 */
  setDiagnosticHandler(handler: DiagnosticHandler): void;
  /** 为每个路径建立文件源（并在标准输出打印 "添加源文件: " 与路径），然后编译；不是文本数组时抛出异常。 */
  compileFiles(files: string[]): boolean;
  /** 编译结束且没有错误时为 true；每次调用都重新解析此上下文中登记过的全部源文件。 */
  compileSources(sources: SourceList): boolean;
}

/** IDE 服务（共享对象）：请求总是返回结果记录，无可回答时为空记录。 */
export interface IDEService extends EmbindObject {
  /** 为每个路径建立文件源（并在标准输出打印 "添加源文件: " 与路径），然后 compileSources；不是文本数组时抛出异常。 */
  compileFiles(files: string[]): boolean;
  /** 打开项目时调用一次：编译项目的全部源文件，之后的请求只重新编译单个文件。 */
  compileSources(sources: SourceList): boolean;
  /** 文件的全部新文本。 */
  didChangeSource(uri: Uri, newContent: string): void;
  /** 文件的一次增量修改。 */
  didChangeSourceIncremental(uri: Uri, change: TextChange): void;
  /**
   * 同一文件的多次增量修改，按顺序，每次都在前一次留下的文本中：与逐次调用 didChangeSourceIncremental 相同。
   * ranges 每次修改五个数（起始行、起始列、结束行、结束列、新文本的 UTF-16 长度），texts 为各次新文本依次相接；
   * 数目或长度不符时抛出异常，什么也不修改。
   */
  didChangeSourceEdits(uri: Uri, ranges: ArrayLike<number>, texts: string): void;
  /** 新文件（初始文本通常为空）。 */
  didCreateSource(uri: Uri, initialText: string): void;
  /** 文件已删除。 */
  didDeleteSource(uri: Uri): void;
  /** 文件改名或移动。 */
  didRenameSource(uri: Uri, newUri: Uri): void;
  /** 重新编译该文件并返回它的诊断。 */
  lintFile(uri: Uri): LintResult;
  /** 迄今所有编译报告的全部文件的诊断。 */
  lintAll(): LintResult;
  /** 重新编译该文件并返回调整缩进的修改；文件本身不变。 */
  format(uri: Uri): FormattingResult;
  /** 光标处可提供的智能输入（文件路径、常量或真假值）。 */
  smartEnter(params: CursorParams): SmartEnterResult;
  /** 为光标处的变量或类生成尚未处理的事件的处理方法。 */
  generateEvent(params: CursorParams): CodeActionResult;
  // layout requests
  /** 解析布局代码（不编译）；文本中没有实体时 root 为 null，诊断只在结果里。文本值按字符串字面量的转义读取。 */
  parseKVLEntity(text: string): KVLParsingResult;
  /** 光标所在的类能否用布局设计器设计（安卓窗口、组件容器或自定义组件的子类）；填写 info。仅安卓目标。 */
  supportUIBinding(params: CursorParams, info: UIBindingSupportInfo): void;
  /** 光标所在类的布局（组件配置与布局配置的变量）写成布局代码或 JSON；没有根布局时为空文本。仅安卓目标。 */
  getUIBindings(params: CursorParams, format: KVLSerializeFormat): string;
  /** 删除光标所在类的布局变量并写入新布局的修改；新布局读不出或写不成源代码时没有任何修改。仅安卓目标。 */
  editUIBindings(params: CursorParams, newData: string, format: KVLSerializeFormat): UIBindingEditResult;
  /** 可视化组件的各个子类与设计器可编辑的属性（不重新编译）。仅安卓目标。 */
  scanUIClasses(): ViewClassInfoResult;
  // completion requests
  /** 重新编译光标所在文件，给出光标处可以补全的候选项（拼音首字母或全拼也能匹配中文名称）。 */
  complete(params: CompletionParams): CompletionResult;
  // hover requests
  /** 重新编译该文件并以 Markdown 说明光标处的注解或符号；找不到时文本为空。 */
  hover(params: CursorParams): MarkupContent;
  /** 光标所在实参列表所属方法的签名和正在输入的参数；找不到或实参多于参数时为空。 */
  signatureHelp(params: SignatureHelpParams): SignatureHelpResult;
  // element requests
  /** 重新编译该文件并返回其中每个声明和引用的名称的语义高亮（种类和标记）。 */
  highlight(uri: Uri): HighlightResult;
  /** 重新编译该文件并返回它的大纲：每个类及其变量、方法和事件。 */
  sourceElements(uri: Uri): SourceElementsResult;
  /** 项目中名称含关键字的类、变量、方法和事件（不重新编译）；空关键字什么也不匹配。 */
  workspaceElements(keyword: string): WorkspaceElementsResult;
  // navigation requests
  /** 光标处符号的定义位置；光标处没有符号时 location 为空。 */
  findDefinition(params: CursorParams): DefinitionResult;
  /** 项目中引用光标处符号的全部位置，不含其声明本身。 */
  findReferences(params: CursorParams): ReferenceResult;
  /** 光标处可改名的符号：名称、标识符范围和种类；没有时为空。 */
  prepareRename(params: CursorParams): RenameSymbolInfo;
  /** 把光标处符号的声明和全部引用改为 newName 的修改，按文件分组；不检查新名字。 */
  rename(params: CursorParams, newName: string): RenameResult;
  /** 取消上一个请求。 */
  cancel(): void;
}

/** 生成代码的行映射读取器（共享对象）。 */
export interface SourceMapping extends EmbindObject {
  /** 输出名对应的原名；没有时返回 mangledName 本身。 */
  getOriginalName(mangledName: string): string;
  getSourceLine(fileName: string, outputLine: number): SourceLine;
}

/** 运行时的内存文件系统（部分操作）。 */
export interface FileSystem {
  stat(path: string): { mode: number; size: number; mtime: Date };
  mkdir(path: string, mode?: number): void;
  mkdirTree(path: string, mode?: number): void;
  writeFile(path: string, data: string | ArrayBufferView, opts?: { flags?: string }): void;
  readFile(path: string, opts: { encoding: 'utf8' }): string;
  readFile(path: string, opts?: { encoding?: 'binary' }): Uint8Array;
  readdir(path: string): string[];
  unlink(path: string): void;
  rmdir(path: string): void;
  rename(oldPath: string, newPath: string): void;
  symlink(target: string, path: string): void;
  analyzePath(path: string): { exists: boolean };
}

type ListClass<L> = { new (): L };
type ValueClass<R> = { new (): R };
type EnumObject<E extends Record<string, number>> = { readonly [K in keyof E]: EnumValue<E[K]> };

/** 模块对象：全部绑定名直接是它的属性。 */
export interface LibvoxcModule {
  FS: FileSystem;
  HEAP8: Int8Array;

  SourceVersion: EnumObject<{ VERSION_4_0: 40; VERSION_4_6: 46; VERSION_4_7: 47 }>;
  TaskKind: EnumObject<{ PARSE: 0; ENTER: 1; ATTRIBUTE: 2; LOWER: 3; FINAL: 4 }>;
  LogLevel: EnumObject<{ DEBUG: 0; INFO: 1; WARNING: 2; ERROR: 3; FATAL: 4 }>;
  TargetPlatform: EnumObject<{
    UNDEFINED: 0;
    ANDROID: 1;
    HARMONY: 2;
    LINUX: 3;
    WINDOWS: 4;
    IOS: 5;
    APPLE: 6;
    HTML: 7;
  }>;
  FriendlyNameKind: EnumObject<{ RANDOM: 0; PINYIN: 1; ORIGINAL: 2 }>;
  BuildProfile: EnumObject<{ STANDARD: 0; DESIGNER: 1 }>;
  CompletionItemKind: EnumObject<{
    KEYWORD: 0;
    SNIPPET: 1;
    CLASS: 2;
    VARIABLE: 3;
    METHOD: 4;
    GETTER: 5;
    SETTER: 6;
    EVENT_DECLARE: 7;
    ANNOTATION: 8;
    LITERAL: 9;
    FILE: 10;
  }>;
  MarkupKind: EnumObject<{ PLAIN_TEXT: 0; MARKDOWN: 1 }>;
  ElementKind: EnumObject<{
    UNDEFINED: 0;
    CLASS: 1;
    VARIABLE: 2;
    COMMON_METHOD: 3;
    GETTER: 4;
    SETTER: 5;
    EVENT_DECLARE: 6;
    EVENT: 7;
    PARAMETER: 8;
    ANNOTATION: 9;
  }>;
  ElementTag: EnumObject<{ UNDEFINED: 0; STATIC: 1; DEPRECATED: 2 }>;
  SmartEnterKind: EnumObject<{ UNDEFINED: 0; FILE: 1; ENUMS: 2; SWITCH: 3 }>;
  KVLSerializeFormat: EnumObject<{ KVL_FORMAT: 0; JSON_FORMAT: 1 }>;

  Uri: {
    /** 解析地址文本。 */
    fromString(text: string): Uri;
    /** 由协议与路径组成的地址，其余部分为空。 */
    create(scheme: string, path: string): Uri;
  };
  Source: {};
  StringSource: { new (name: string, content: string, uri: Uri): StringSource };
  /** 内存中的源：名称为地址文本的最后一段。 */
  defineSource(uri: string, content: string): Source;

  Options: { new (): Options };
  AndroidOptions: {};
  AndroidAppConfig: {};
  Context: { new (options: Options): Context };
  /** context 为 null 时抛出异常。 */
  Compiler: { new (context: Context): Compiler };
  IDEService: {
    /** context 为 null 时抛出异常。 */
    new (context: Context): IDEService;
    /** 只按语法整理文本的缩进（每层一个制表符），无需编译。 */
    formatText(docText: string): string;
    /** 在该位置换行后要插入的文本，例如 "结束 如果"；没有时为空。 */
    newLine(docText: string, position: Position): string;
    /** 下一行的缩进步数：行文本在 column 之前打开一个块时为 4，否则为 0。 */
    indentAdvance(lineText: string, column: number): number;
  };
  SourceMapping: {
    /** 读取模块文件系统中该路径的行映射文件；文件缺失或不是行映射时各表为空。 */
    new (mappingPath: string): SourceMapping;
  };

  Position: ValueClass<Position>;
  Range: ValueClass<Range>;
  Diagnostic: {};
  TextChange: ValueClass<TextChange>;
  TextEdit: ValueClass<TextEdit>;
  ProjectEdit: ValueClass<ProjectEdit>;
  ProjectEditMap: ValueClass<ProjectEditMap>;
  CursorParams: {};
  CompletionParams: ValueClass<CompletionParams>;
  SignatureHelpParams: ValueClass<SignatureHelpParams>;
  CompletionItem: {};
  CompletionResult: ValueClass<CompletionResult>;
  MarkupContent: ValueClass<MarkupContent>;
  Location: ValueClass<Location>;
  LintResult: ValueClass<LintResult>;
  SemanticHighlight: ValueClass<SemanticHighlight>;
  HighlightResult: ValueClass<HighlightResult>;
  FormattingResult: ValueClass<FormattingResult>;
  ElementInfo: ValueClass<ElementInfo>;
  SourceElement: ValueClass<SourceElement>;
  SourceElementsResult: ValueClass<SourceElementsResult>;
  WorkspaceElementsResult: ValueClass<WorkspaceElementsResult>;
  SignatureHelpResult: ValueClass<SignatureHelpResult>;
  DefinitionResult: ValueClass<DefinitionResult>;
  ReferenceResult: ValueClass<ReferenceResult>;
  RenameSymbolInfo: ValueClass<RenameSymbolInfo>;
  RenameResult: ValueClass<RenameResult>;
  SmartEnterResult: ValueClass<SmartEnterResult>;
  CodeAction: ValueClass<CodeAction>;
  CodeActionResult: ValueClass<CodeActionResult>;
  /** 新建的实体为空：没有类、名称、属性和子组件。 */
  KVLEntity: { new (): KVLEntity };
  KVLParsingResult: ValueClass<KVLParsingResult>;
  UIBindingSupportInfo: ValueClass<UIBindingSupportInfo>;
  UIBindingEditResult: ValueClass<UIBindingEditResult>;
  ViewEditableProperty: ValueClass<ViewEditableProperty>;
  ViewClassInfo: ValueClass<ViewClassInfo>;
  ViewClassInfoResult: ValueClass<ViewClassInfoResult>;
  SourceLine: ValueClass<SourceLine>;

  UriList: ListClass<UriList>;
  DiagnosticList: ListClass<DiagnosticList>;
  TextEditList: ListClass<TextEditList>;
  CompletionItemList: ListClass<CompletionItemList>;
  LocationList: ListClass<LocationList>;
  ElementTagList: ListClass<ElementTagList>;
  SemanticHighlightList: ListClass<SemanticHighlightList>;
  ElementInfoList: ListClass<ElementInfoList>;
  SourceElementList: ListClass<SourceElementList>;
  CodeActionList: ListClass<CodeActionList>;
  ViewEditablePropertyList: ListClass<ViewEditablePropertyList>;
  ViewClassInfoList: ListClass<ViewClassInfoList>;
  SourceList: ListClass<SourceList>;
  StringList: ListClass<StringList>;
  StringSet: ListClass<StringSet>;
}

/** 加载选项：页面传入 locateFile，把模块要的文件名映射为地址（"/libvoxc/" + 文件名）。 */
export interface LibvoxcModuleArg {
  locateFile?(name: string, scriptDirectory: string): string;
  /** 模块的标准输出（跟踪行等），默认 console.log。 */
  print?(text: string): void;
  /** 模块的标准错误，默认 console.warn。 */
  printErr?(text: string): void;
  wasmBinary?: ArrayBuffer | Uint8Array;
  /** 代替模块自己的取得与编译：以 imports 实例化后调用 receive（实例, 模块）；返回 {}。 */
  instantiateWasm?(
    imports: WebAssembly.Imports,
    receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
  ): Record<string, never>;
}

/** 异步工厂：解析为模块对象。 */
declare function libvoxc(moduleArg?: LibvoxcModuleArg): Promise<LibvoxcModule>;
export default libvoxc;

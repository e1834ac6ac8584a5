// The language features against a fake compiler client: conversions of records to the editor's structures, the
// guards that keep every query back, and the two actions on a recording editor.
import { afterEach, describe, expect, test, vi } from 'vitest';
import {
  completionKindName,
  editorRange,
  projectPathOf,
  symbolKindName,
  textWithEdits,
  wordBeforeCursor,
  type KindTables,
} from './languageConversions';
import {
  NOTHING_TO_RENAME_REASON,
  NOT_READY_REASON,
  READINESS_POLL_MS,
  createLanguageFeatures,
  type FeatureEditor,
  type FeatureModel,
  type LanguageClient,
} from './languageProviders';
import type { CompletionRecord, ElementNode, SmartEnterRecord } from './compilerRecords';

// Kind tables that answer the kind's name, so results read as names.
const names = new Proxy({}, { get: (_t, name) => name }) as Record<string, number>;
const KINDS = { completion: names, symbol: names } as unknown as KindTables;

const range = (startLine: number, startCol: number, endLine: number, endCol: number) => ({
  startLine,
  startCol,
  endLine,
  endCol,
});

function fakeClient(overrides: Partial<LanguageClient> = {}): LanguageClient {
  return {
    isServiceReady: () => true,
    syncSource: vi.fn(),
    complete: vi.fn(() => []),
    hover: vi.fn(async () => null),
    signatureHelp: vi.fn(async () => null),
    rename: vi.fn(async () => null),
    format: vi.fn(async () => []),
    sourceElements: vi.fn(async () => []),
    generateEvent: vi.fn(async () => null),
    findDefinition: vi.fn(async () => null),
    smartEnter: vi.fn(async () => null),
    ...overrides,
  };
}

// A model of lines; its words are runs of Han characters, letters, digits and "_".
function fakeModel(text: string): FeatureModel {
  const lines = text.split('\n');
  return {
    uri: 'file:///src/a.vx',
    getValue: () => text,
    getLineCount: () => lines.length,
    getLineContent: (n) => lines[n - 1],
    getWordAtPosition({ lineNumber, column }) {
      for (const m of lines[lineNumber - 1].matchAll(/[\u4e00-\u9fa5\w]+/g)) {
        const start = m.index + 1;
        if (column >= start && column <= start + m[0].length)
          return { word: m[0], startColumn: start, endColumn: start + m[0].length };
      }
      return null;
    },
  };
}

function fakeEditor(text: string, line = 1, column = 1) {
  const model = fakeModel(text);
  const calls: unknown[][] = [];
  let position = { lineNumber: line, column };
  const editor: FeatureEditor = {
    getModel: () => model,
    getPosition: () => position,
    setPosition: (p) => void ((position = p), calls.push(['setPosition', p])),
    revealLineInCenter: (l) => void calls.push(['revealLineInCenter', l]),
    focus: () => void calls.push(['focus']),
    executeEdits: (source, edits) => (calls.push(['executeEdits', source, edits]), true),
    trigger: (source, id) => void calls.push(['trigger', source, id]),
  };
  return { editor, calls, model };
}

function features(client: LanguageClient, file: string | null = 'src/a.vx') {
  const f = createLanguageFeatures(client, KINDS);
  f.setCurrentFile(file);
  f.startReadinessPolling();
  return f;
}

afterEach(() => vi.useRealTimers());

describe('conversions', () => {
  test('completion kinds', () => {
    const kinds = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 42, -1].map(completionKindName);
    expect(kinds).toEqual([
      'Keyword',
      'Snippet',
      'Class',
      'Variable',
      'Method',
      'Property',
      'Property',
      'Event',
      'Reference',
      'Value',
      'File',
      'Text',
      'Text',
      'Text',
    ]);
  });

  test('symbol kinds', () => {
    expect([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map(symbolKindName)).toEqual([
      'Variable',
      'Class',
      'Variable',
      'Method',
      'Property',
      'Property',
      'Event',
      'Event',
      'Variable',
      'TypeParameter',
      'Variable',
    ]);
  });

  test('ranges count from 1 in the editor; compiler addresses become project paths', () => {
    expect(editorRange(range(0, 0, 2, 5), () => '')).toEqual({
      startLineNumber: 1,
      startColumn: 1,
      endLineNumber: 3,
      endColumn: 6,
    });
    expect(
      ['file:///src/a.vx', 'file:////src/a.vx', '/基本库/数值.vx', 'src\\b.vx', 'file:///', ''].map(projectPathOf),
    ).toEqual(['src/a.vx', 'src/a.vx', '基本库/数值.vx', 'src/b.vx', '', '']);
  });

  test.each([
    ['a Chinese word', '\t\t变量', 5, 3],
    ['letters, digits and "_" after a blank', '返回 a_1', 7, 4],
    ['a word cut by a point', '对象.名称', 6, 4],
    ['nothing before the cursor', '\t', 2, 2],
    ['the cursor inside a word', '变量名', 3, 1],
  ])('the word before the cursor: %s', (_name, line, column, start) => {
    expect(wordBeforeCursor(line, column)).toEqual({ startColumn: start, endColumn: column });
  });
});

describe('guards', () => {
  const model = fakeModel('类 甲');
  const at = { lineNumber: 1, column: 3 };
  const ask = async (f: ReturnType<typeof features>) => [
    f.provideCompletionItems(model, at),
    await f.provideHover(model, at),
    await f.provideSignatureHelp(model, at),
    await f.provideRenameEdits(model, at, '乙'),
    await f.provideDocumentFormattingEdits(model),
    await f.provideDocumentSymbols(model),
    (await f.provideCodeActions(model, { startLineNumber: 1, startColumn: 1, endLineNumber: 1, endColumn: 1 })).actions,
  ];
  const EMPTY = [{ suggestions: [] }, null, null, { edits: [] }, [], [], []];
  const asked = (client: LanguageClient) =>
    Object.values(client).filter((v) => vi.isMockFunction(v) && v.mock.calls.length > 0).length;

  test.each([
    ['no current file', null, true],
    ['a file that is not 岚枢', 'notes.txt', true],
    ['a compiler copy not ready', 'src/a.vx', false],
  ])('%s: every provider answers nothing and asks nothing', async (_name, file, ready) => {
    const client = fakeClient({ isServiceReady: () => ready });
    const f = features(client, file);
    expect(await ask(f)).toEqual(EMPTY);
    expect(f.resolveRenameLocation(model, at)).toMatchObject({ text: '', rejectReason: NOT_READY_REASON });
    expect(asked(client)).toBe(0);
  });

  test('failed or cancelled queries answer nothing', async () => {
    const fail = () => Promise.reject(new Error('Project switching, request cancelled'));
    const client = fakeClient({
      complete: () => {
        throw new Error('module');
      },
      hover: fail,
      signatureHelp: fail,
      rename: fail,
      format: fail,
      sourceElements: fail,
      generateEvent: fail,
    });
    expect(await ask(features(client))).toEqual(EMPTY);
  });

  test('readiness is tested every second until the copy is ready, then stays', async () => {
    vi.useFakeTimers();
    let ready = false;
    const isServiceReady = vi.fn(() => ready);
    const f = features(fakeClient({ isServiceReady }));
    expect(f.isCompilerReady()).toBe(false);
    vi.advanceTimersByTime(READINESS_POLL_MS * 2);
    expect(isServiceReady).toHaveBeenCalledTimes(3);
    ready = true;
    vi.advanceTimersByTime(READINESS_POLL_MS);
    ready = false;
    vi.advanceTimersByTime(READINESS_POLL_MS * 5);
    expect(isServiceReady).toHaveBeenCalledTimes(4);
    expect(f.isCompilerReady()).toBe(true);
  });
});

describe('providers', () => {
  test('completion hands the model text to the copy first and replaces from the Chinese word’s start', () => {
    const records: CompletionRecord[] = [
      { kind: 3, label: '变量名', detail: '整数', insertText: '', sortKey: '' },
      { kind: 0, label: '变化', detail: '', insertText: '', sortKey: '' },
      { kind: 42, label: '其他', detail: '', insertText: '其他()', sortKey: '0001' },
    ];
    const order: string[] = [];
    const client = fakeClient({
      syncSource: vi.fn(() => void order.push('text')),
      complete: vi.fn(() => (order.push('complete'), records)),
    });
    // The editor knows no word at the cursor here, so the run before it decides.
    const model = { ...fakeModel('\t\t变量'), getWordAtPosition: () => null };
    const answer = features(client).provideCompletionItems(model, { lineNumber: 1, column: 5 }, '.');
    expect(order).toEqual(['text', 'complete']);
    expect(client.syncSource).toHaveBeenCalledWith('src/a.vx', model);
    expect(client.complete).toHaveBeenCalledWith('src/a.vx', 0, 4, '', '.');
    const insert = { startLineNumber: 1, startColumn: 3, endLineNumber: 1, endColumn: 5 };
    expect(answer).toEqual({
      incomplete: true,
      suggestions: [
        {
          label: '变量名',
          kind: 'Variable',
          detail: '整数',
          documentation: '整数',
          insertText: '变量名',
          sortText: '变量名',
          filterText: '变量名',
          range: { insert, replace: insert },
        },
        expect.objectContaining({ label: '变化', filterText: '变量变化' }),
        expect.objectContaining({ kind: 'Text', insertText: '其他()', sortText: '0001', filterText: '变量其他' }),
      ],
    });
  });

  test('hover: repeated lines go, blank ones stay; the markdown is untrusted and without HTML', async () => {
    const client = fakeClient({
      hover: vi.fn(async () => ({ kind: 'markdown' as const, text: '方法 做()\n\n 方法 做()' })),
    });
    const answer = await features(client).provideHover(fakeModel('甲.做()'), { lineNumber: 1, column: 3 });
    expect(client.hover).toHaveBeenCalledWith('src/a.vx', 0, 2);
    expect(answer).toEqual({
      range: { startLineNumber: 1, startColumn: 3, endLineNumber: 1, endColumn: 4 },
      contents: [{ value: '方法 做()\n', isTrusted: false, supportHtml: false }],
    });
  });

  test.each([
    ['found', '做(甲 : 整数, 乙 : 文本)', '乙 : 文本', [{ label: [10, 16] }]],
    ['not in the signature', '做(甲 : 整数)', '丙', []],
  ])('signature help, active parameter %s', async (_name, signature, activeParameter, parameters) => {
    const client = fakeClient({ signatureHelp: vi.fn(async () => ({ signature, activeParameter })) });
    const answer = await features(client).provideSignatureHelp(fakeModel('做(1,'), { lineNumber: 1, column: 5 });
    expect(client.signatureHelp).toHaveBeenCalledWith('src/a.vx', 0, 4, ',');
    expect(answer?.value).toEqual({
      signatures: [{ label: signature, parameters }],
      activeSignature: 0,
      activeParameter: 0,
    });
  });

  test('rename: the word is the location; the shown file’s edits come back, the other files’ go to their editor', async () => {
    const edit = (line: number, newText: string) => ({ ...range(line, 0, line, 1), newText });
    const client = fakeClient({
      rename: vi.fn(async () => ({ '/src/a.vx': [edit(0, '乙'), edit(2, '乙')], '/src/b.vx': [edit(1, '乙')] })),
    });
    const f = features(client);
    const others: Record<string, string> = {};
    f.setOtherFileEditor(async (edits) => {
      for (const [path, change] of edits) others[path] = change('x\n甲\n');
      return null;
    });
    const model = fakeModel('甲\n \n甲');
    expect(f.resolveRenameLocation(model, { lineNumber: 1, column: 1 })).toEqual({
      range: { startLineNumber: 1, startColumn: 1, endLineNumber: 1, endColumn: 2 },
      text: '甲',
    });
    expect(f.resolveRenameLocation(model, { lineNumber: 2, column: 1 })).toMatchObject({
      rejectReason: NOTHING_TO_RENAME_REASON,
    });
    const answer = await f.provideRenameEdits(model, { lineNumber: 1, column: 1 }, '乙');
    expect(answer.edits.map((e) => [e.resource, e.textEdit.range.startLineNumber, e.textEdit.text])).toEqual([
      ['file:///src/a.vx', 1, '乙'],
      ['file:///src/a.vx', 3, '乙'],
    ]);
    expect(others).toEqual({ 'src/b.vx': 'x\n乙\n' });

    // A file that cannot change refuses the rename: the shown file keeps its text too.
    f.setOtherFileEditor(async () => ({ path: '基本库/文本.vx', reason: 'protected' }));
    expect(await f.provideRenameEdits(model, { lineNumber: 1, column: 1 }, '乙')).toEqual({
      edits: [],
      rejectReason: '无法重命名：基本库/文本.vx 属于基本库，不可编辑',
    });
  });

  test.each([
    ['one edit', '类 甲\n', [[0, 2, 0, 3, '乙']], '类 乙\n'],
    [
      'after astral characters, in code points',
      '😀𠀀甲 甲',
      [
        [0, 2, 0, 3, '乙'],
        [0, 4, 0, 5, '丙'],
      ],
      '😀𠀀乙 丙',
    ],
    [
      'over lines, and past the last line',
      'a\r\nb\nc',
      [
        [0, 1, 1, 0, ''],
        [5, 0, 5, 0, '!'],
      ],
      'ab\nc!',
    ],
  ])('the text with a file’s edits: %s', (_name, text, records, expected) => {
    const edits = records.map(([startLine, startCol, endLine, endCol, newText]) => ({
      ...range(startLine as number, startCol as number, endLine as number, endCol as number),
      newText: newText as string,
    }));
    expect(textWithEdits(text as string, edits)).toBe(expected);
  });

  test('formatting edits, document symbols and code actions', async () => {
    const child: ElementNode = {
      element: { kind: 9, name: 'T', detail: '', range: range(1, 1, 1, 2), identifierRange: range(1, 1, 1, 2) },
      children: [],
    };
    const client = fakeClient({
      format: vi.fn(async () => [{ ...range(1, 0, 1, 2), newText: '\t' }]),
      sourceElements: vi.fn(async () => [
        {
          element: { kind: 1, name: '甲', detail: '类', range: range(0, 0, 3, 2), identifierRange: range(0, 2, 0, 3) },
          children: [child],
        },
      ]),
      generateEvent: vi.fn(async () => [{ title: '生成事件', edits: [{ ...range(4, 0, 4, 0), newText: '事件 …' }] }]),
    });
    const f = features(client);
    const shown = fakeModel('类 甲\n\t\t变量');
    expect(await f.provideDocumentFormattingEdits(shown)).toEqual([
      { range: { startLineNumber: 2, startColumn: 1, endLineNumber: 2, endColumn: 3 }, text: '\t' },
    ]);
    const [symbol] = await f.provideDocumentSymbols(shown);
    expect(symbol).toMatchObject({ name: '甲', kind: 'Class', tags: [], selectionRange: { startColumn: 3 } });
    expect(symbol.children).toEqual([expect.objectContaining({ kind: 'TypeParameter' })]);
    expect('children' in symbol.children![0]).toBe(false);
    const actions = await f.provideCodeActions(fakeModel('x'), {
      startLineNumber: 3,
      startColumn: 2,
      endLineNumber: 3,
      endColumn: 2,
    });
    expect(client.generateEvent).toHaveBeenCalledWith('src/a.vx', 2, 1);
    expect(actions.actions).toEqual([
      {
        title: '生成事件',
        kind: 'quickfix',
        edit: {
          edits: [
            {
              resource: 'file:///src/a.vx',
              versionId: undefined,
              textEdit: expect.objectContaining({ text: '事件 …' }),
            },
          ],
        },
      },
    ]);
  });
});

// "😀" and "𠀀" take two UTF-16 units each: the compiler hears code points, the editor gets UTF-16 columns back.
describe('positions after astral characters', () => {
  const line = '😀𠀀 甲.做()';
  const name = { lineNumber: 1, column: 6 }; // 甲, after four units and a blank
  const atName = range(0, 3, 0, 4);
  const inEditor = { startLineNumber: 1, startColumn: 6, endLineNumber: 1, endColumn: 7 };

  test('every request sends the cursor in code points', async () => {
    const client = fakeClient({
      complete: vi.fn(() => []),
      hover: vi.fn(async () => null),
      signatureHelp: vi.fn(async () => null),
      rename: vi.fn(async () => null),
      findDefinition: vi.fn(async () => null),
    });
    const f = features(client);
    const model = fakeModel(line);
    f.provideCompletionItems(model, name);
    await f.provideHover(model, name);
    await f.provideSignatureHelp(model, name);
    await f.provideRenameEdits(model, name, '乙');
    await f.gotoDefinition(fakeEditor(line, 1, 6).editor);
    for (const asked of [client.complete, client.hover, client.signatureHelp, client.rename, client.findDefinition])
      expect(vi.mocked(asked).mock.calls[0].slice(0, 3)).toEqual(['src/a.vx', 0, 3]);
  });

  test('ranges and places come back in UTF-16 columns', async () => {
    const client = fakeClient({
      rename: vi.fn(async () => ({ '/src/a.vx': [{ ...atName, newText: '乙' }] })),
      findDefinition: vi.fn(async () => ({ identifierRange: atName, location: { uri: '/src/a.vx', ...atName } })),
      format: vi.fn(async () => [{ ...atName, newText: '乙' }]),
    });
    const f = features(client);
    const model = fakeModel(line);
    const renamed = await f.provideRenameEdits(model, name, '乙');
    expect(renamed.edits.map((e) => e.textEdit.range)).toEqual([inEditor]);
    expect((await f.provideDocumentFormattingEdits(model)).map((e) => e.range)).toEqual([inEditor]);
    const { editor, calls } = fakeEditor(line, 1, 1);
    await f.gotoDefinition(editor);
    expect(calls[0]).toEqual(['setPosition', { lineNumber: 1, column: 6 }]);
  });
});

describe('go to definition', () => {
  const location = (uri: string, line: number, col: number) => ({
    identifierRange: range(0, 0, 0, 1),
    location: { uri, ...range(line, col, line, col + 1) },
  });

  test('within the file: cursor, centred line, focus; another file: the navigation callback', async () => {
    const findDefinition = vi.fn(async () => location('/src/a.vx', 9, 4));
    const f = features(fakeClient({ findDefinition }));
    const { editor, calls } = fakeEditor('甲', 1, 2);
    await f.gotoDefinition(editor);
    expect(findDefinition).toHaveBeenCalledWith('src/a.vx', 0, 1);
    expect(calls).toEqual([['setPosition', { lineNumber: 10, column: 5 }], ['revealLineInCenter', 10], ['focus']]);

    const navigate = vi.fn(async () => {});
    f.setNavigationCallback(navigate);
    findDefinition.mockResolvedValueOnce(location('file:///基本库/数值.vx', 2, 0));
    await f.gotoDefinition(editor);
    expect(navigate).toHaveBeenCalledWith('基本库/数值.vx', 3, 1);
    expect(calls).toHaveLength(3);
  });

  test('no symbol, an empty location or a failed navigation leave the editor alone', async () => {
    const findDefinition = vi.fn<LanguageClient['findDefinition']>(async () => null);
    const f = features(fakeClient({ findDefinition }));
    f.setNavigationCallback(() => Promise.reject(new Error('gone')));
    const { editor, calls } = fakeEditor('甲');
    await f.gotoDefinition(editor);
    findDefinition.mockResolvedValueOnce(location('', 0, 0));
    await f.gotoDefinition(editor);
    findDefinition.mockResolvedValueOnce(location('/src/b.vx', 0, 0));
    await f.gotoDefinition(editor);
    expect(calls).toEqual([]);
  });
});

describe('smart enter', () => {
  const record = (r: Partial<SmartEnterRecord>): SmartEnterRecord => ({
    kind: 3,
    range: range(0, 4, 0, 5),
    replaceFormat: '%s',
    enums: [],
    isTrue: true,
    ...r,
  });
  const run = async (answer: SmartEnterRecord | null) => {
    const f = features(fakeClient({ smartEnter: vi.fn(async () => answer) }));
    const offer = vi.fn();
    f.setChoiceCallback(offer);
    const { editor, calls } = fakeEditor('如果 真 则');
    await f.smartEnter(editor);
    return { offer, calls };
  };

  test.each([
    [true, '假'],
    [false, '真'],
  ])('a switch that is %s is written as the other truth literal', async (isTrue, text) => {
    const { calls } = await run(record({ isTrue, replaceFormat: '(%s)' }));
    expect(calls).toEqual([
      [
        'executeEdits',
        'smartEnter',
        [{ range: { startLineNumber: 1, startColumn: 5, endLineNumber: 1, endColumn: 6 }, text: `(${text})` }],
      ],
    ]);
  });

  test('an enumeration offers its entries in order, the first preselected', async () => {
    const { offer } = await run(record({ kind: 2, enums: ['A', 'B', 'C'], replaceFormat: '颜色.%s' }));
    expect(offer.mock.calls[0][0]).toEqual({
      range: { startLineNumber: 1, startColumn: 5, endLineNumber: 1, endColumn: 6 },
      entries: [
        { label: 'A', insertText: '颜色.A', sortText: '00000', preselect: true },
        { label: 'B', insertText: '颜色.B', sortText: '00001', preselect: false },
        { label: 'C', insertText: '颜色.C', sortText: '00002', preselect: false },
      ],
    });
  });

  test.each([
    ['an enumeration without entries', record({ kind: 2 })],
    ['a file path', record({ kind: 1 })],
    ['nothing to offer', null],
  ])('%s does nothing', async (_name, answer) => {
    const { offer, calls } = await run(answer);
    expect(offer).not.toHaveBeenCalled();
    expect(calls).toEqual([]);
  });
});

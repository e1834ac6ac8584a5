import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';

import { corpusDir, dumpTool, loadModule, vexorinPath } from './module.mjs';

let M;
const vexorin = readFileSync(vexorinPath, 'utf8');
before(async () => {
  M = await loadModule();
});

function engineWith({ inlineStyle = true, showIndex = false } = {}) {
  const config = new M.HighlightConfig();
  config.inlineStyle = inlineStyle;
  config.showIndex = showIndex;
  const engine = new M.HighlightEngine(config);
  config.delete();
  return engine;
}

describe('native and WebAssembly builds', () => {
  const files = readdirSync(corpusDir)
    .filter((name) => name.endsWith('.vx'))
    .sort();

  test('write byte-identical JSON for the corpus, whole and after an edit', () => {
    assert.ok(files.length >= 3);
    for (const file of files) {
      const path = join(corpusDir, file);
      const text = readFileSync(path, 'utf8');
      for (const inline of ['0', '1']) {
        const engine = engineWith({ inlineStyle: inline === '1' });
        engine.compileSyntaxFromJson(vexorin);
        const chars = [...text.replace(/\r\n/g, '\r')].length + (text.match(/\r\n/g) ?? []).length;
        // An offset edit of an empty document raises on both sides; it is analysed whole only.
        const edits =
          chars === 0
            ? [[]]
            : [[], [Math.floor(chars / 2), Math.floor(chars / 2) + 3, '/*\n'], [0, chars + 5, '类 甲']];
        for (const edit of edits) {
          const document = new M.Document('file:///corpus/a.vx', text);
          const analyzer = engine.loadDocument(document);
          let wasm = analyzer.analyze().toJson();
          if (edit.length) wasm += '\n--\n' + analyzer.analyzeIncremental(...edit).toJson();
          const native = execFileSync(dumpTool, [vexorinPath, path, inline, ...edit.map(String)], { encoding: 'utf8' });
          assert.equal(wasm, native, `${file} inline=${inline} edit=${JSON.stringify(edit)}`);
          engine.removeDocument('file:///corpus/a.vx');
          analyzer.delete();
          document.delete();
        }
        engine.delete();
      }
    }
  });
});

// Every span read through the records, in the packed layout of spans().
function spansByRecords(result) {
  const words = [];
  const lines = result.lines;
  for (let line = 0; line < lines.size(); ++line) {
    const spans = lines.get(line).spans;
    for (let k = 0; k < spans.size(); ++k) {
      const span = spans.get(k);
      const range = span.range;
      const look = span.inlineStyle;
      words.push(
        range.start.line,
        range.start.column,
        range.end.column,
        span.styleId,
        look.foreground,
        look.background,
        (look.isBold ? 1 : 0) | (look.isItalic ? 2 : 0) | (look.isStrikethrough ? 4 : 0),
      );
    }
  }
  return words;
}

describe('packed spans', () => {
  test('hold exactly the spans of the records for the corpus, whole and after edits', () => {
    const files = readdirSync(corpusDir).filter((name) => name.endsWith('.vx'));
    for (const file of files) {
      const text = readFileSync(join(corpusDir, file), 'utf8');
      for (const inlineStyle of [true, false]) {
        const engine = engineWith({ inlineStyle });
        engine.compileSyntaxFromJson(vexorin);
        const analyzer = engine.loadDocument(new M.Document('file:///corpus/p.vx', text));
        const whole = analyzer.analyze();
        const label = `${file} inline=${inlineStyle}`;
        assert.deepEqual([...whole.spans(0, whole.lineCount())], spansByRecords(whole), label);
        assert.deepEqual([whole.firstChangedLine, whole.changedLineCount], [0, whole.lineCount()], label);
        if (whole.lineCount() === 0) continue;
        // An edit that opens a comment, then one that closes it again.
        for (const [start, end, insert] of [
          [1, 1, '/*'],
          [1, 3, ''],
        ]) {
          const after = analyzer.analyzeIncremental(start, end, insert);
          assert.deepEqual([...after.spans(0, 0xffffffff)], spansByRecords(after), `${label} ${insert}`);
          const changed = after.spans(after.firstChangedLine, after.changedLineCount);
          assert.ok(
            changed.every(
              (word, i) =>
                i % 7 || (word >= after.firstChangedLine && word < after.firstChangedLine + after.changedLineCount),
            ),
          );
        }
        assert.throws(() => whole.spans(whole.lineCount() + 1, 1));
        engine.delete();
      }
    }
  });

  test('a typed character changes its line alone, and the lines below keep their spans', () => {
    const engine = engineWith();
    engine.compileSyntaxFromJson(vexorin);
    const analyzer = engine.loadDocument(new M.Document('file:///t.vx', '类 甲\n变量 乙 : 文本\n真'));
    const before = [...analyzer.analyze().spans(0, 3)];
    const typed = analyzer.analyzeIncremental(4, 4, 'x'); // "变x量"
    assert.deepEqual([typed.firstChangedLine, typed.changedLineCount], [1, 1]);
    const after = [...typed.spans(0, 3)];
    const lineOf = (words, line) => words.filter((_, i) => words[i - (i % 7)] === line);
    assert.deepEqual(lineOf(after, 0), lineOf(before, 0));
    assert.deepEqual(lineOf(after, 2), lineOf(before, 2));
    assert.notDeepEqual(lineOf(after, 1), lineOf(before, 1));
    const broken = analyzer.analyzeIncremental(0, 0, '\n'); // every line moves down one
    assert.deepEqual([broken.firstChangedLine, broken.changedLineCount, broken.lineCount()], [0, 2, 4]);
    engine.delete();
  });
});

describe('bound interface', () => {
  test('records read from results are copies; set writes them back', () => {
    const engine = engineWith();
    engine.compileSyntaxFromJson(vexorin);
    const analyzer = engine.loadDocument(new M.Document('file:///项目/主程序.vx', '类 窗口'));
    const lines = analyzer.analyze().lines;
    assert.equal(lines.size(), 1);
    const spans = lines.get(0).spans;
    assert.equal(spans.size(), 2);
    const span = spans.get(0);
    const range = span.range;
    range.start.column = 99; // a copy of a copy
    assert.equal(span.range.start.column, 0);
    const start = range.start;
    start.column = 42;
    range.start = start;
    span.range = range;
    assert.equal(span.range.start.column, 42);
    assert.equal(spans.get(0).range.start.column, 0);
    spans.set(0, span);
    assert.equal(spans.get(0).range.start.column, 42);
    assert.equal(lines.get(0).spans.get(0).range.start.column, 0);
    assert.equal(analyzer.analyze().lines.get(0).spans.get(0).range.start.column, 0);

    const style = spans.get(0).inlineStyle;
    assert.equal(style.foreground, 0xff569cd6 | 0); // opaque colours read as negative numbers
    assert.ok(style.foreground < 0);
    assert.equal(style.isBold, true);
    assert.equal(spans.get(1).inlineStyle.isBold, false);
  });

  test('lists: get, set, add, remove, isEmpty, size', () => {
    const list = new M.TokenSpanList();
    assert.equal(list.isEmpty(), true);
    const a = new M.TokenSpan();
    const range = a.range;
    const end = range.end;
    end.column = 3;
    range.end = end;
    a.range = range;
    const b = new M.TokenSpan();
    b.styleId = 5;
    list.add(a);
    list.add(b);
    list.add(a);
    assert.equal(list.size(), 3);
    assert.throws(() => list.get(3));
    assert.throws(() => list.set(3, a));
    const c = new M.TokenSpan();
    c.styleId = 9;
    list.remove(c);
    assert.equal(list.size(), 3);
    list.remove(a);
    assert.equal(list.size(), 1);
    assert.equal(list.get(0).styleId, 5);

    const lines = new M.LineHighlightList();
    const line = new M.LineHighlight();
    line.spans = list;
    lines.add(line);
    lines.add(new M.LineHighlight());
    lines.remove(line);
    assert.equal(lines.size(), 1);
    assert.equal(lines.get(0).spans.isEmpty(), true);
    assert.equal(lines.get(0).toJson(), '{\n  "spans": []\n}');
  });

  test('fresh records are zero, and the engine answers lookups with null', () => {
    const position = new M.TextPosition();
    assert.deepEqual([position.line, position.column, position.index], [0, 0, 0]);
    const config = new M.HighlightConfig();
    assert.deepEqual([config.showIndex, config.inlineStyle], [false, false]);
    const info = new M.TextLineInfo();
    assert.deepEqual([info.line, info.startState, info.startCharOffset], [0, 0, 0]);
    const style = new M.InlineStyle();
    assert.deepEqual([style.foreground, style.isBold, style.isItalic, style.isStrikethrough], [0, false, false, false]);

    const engine = engineWith();
    assert.equal(engine.getSyntaxRuleByExtension(''), null);
    assert.equal(engine.createAnalyzerByName('vexorin'), null);
    const rule = engine.compileSyntaxFromJson(vexorin);
    assert.equal(rule.getName(), 'vexorin');
    assert.equal(engine.getSyntaxRuleByExtension('vx').getName(), 'vexorin');
    assert.equal(engine.getSyntaxRuleByExtension('VX'), null);
    assert.equal(engine.loadDocument(new M.Document('file:///a/readme', 'x')), null);
    assert.equal(engine.getStyleName(12345), 'default');
    engine.registerStyleName('keyword', 7);
    assert.equal(engine.getStyleName(7), 'keyword');
  });

  test('line analysis, documents and both forms of incremental analysis', () => {
    const engine = engineWith({ showIndex: true });
    engine.compileSyntaxFromJson(vexorin);
    const analyzer = engine.createAnalyzerByExtension('.vx');
    const info = new M.TextLineInfo();
    info.line = 3;
    info.startState = 1; // inside a block comment
    info.startCharOffset = 10;
    const result = analyzer.analyzeLine('注 */ 真', info);
    assert.equal(result.endState, 0);
    assert.equal(result.charCount, 6);
    const spans = result.highlight.spans;
    assert.equal(spans.size(), 2);
    assert.deepEqual(
      [spans.get(1).range.start.line, spans.get(1).range.start.column, spans.get(1).range.start.index],
      [3, 5, 15],
    );
    assert.equal(analyzer.analyzeText('/* a\nb */').lines.size(), 2);

    const document = new M.Document('file:///b.vx', '真\r\n假');
    assert.equal(document.getUri(), 'file:///b.vx');
    assert.equal(document.totalChars(), 4);
    assert.equal(document.getLineCount(), 2);
    assert.equal(document.getLineCharCount(0), 3);
    assert.equal(document.charIndexOfLine(1), 3);
    assert.equal(document.charIndexToPosition(3).line, 1);
    assert.equal(document.getLine(0).text, '真');
    assert.equal(document.getLine(0).ending, M.LineEnding.CRLF);

    const documentAnalyzer = engine.loadDocument(document);
    documentAnalyzer.analyze();
    const range = new M.TextRange();
    const at = new M.TextPosition();
    at.line = 1;
    range.start = at;
    range.end = at;
    documentAnalyzer.analyzeIncremental(range, '/*');
    assert.equal(document.getText(), '真\r\n/*假'); // the caller's handle sees the patch
    const after = documentAnalyzer.analyzeIncremental(0, 1, '类 甲');
    assert.equal(documentAnalyzer.getDocument().getText(), '类 甲\r\n/*假');
    const fresh = engineWith({ showIndex: true });
    fresh.compileSyntaxFromJson(vexorin);
    assert.equal(
      after.toJson(),
      fresh.loadDocument(new M.Document('file:///c.vx', '类 甲\r\n/*假')).analyze().toJson(),
    );
  });

  test('errors arrive as exceptions and the module keeps working', () => {
    const engine = engineWith();
    assert.throws(() => engine.compileSyntaxFromJson('{'));
    assert.throws(() => engine.compileSyntaxFromJson('{"name":"t","fileExtension":".t","states":{}}')); // no styles
    assert.throws(() => engine.compileSyntaxFromFile('/nowhere.json'));
    const document = new M.Document('file:///d.vx', 'a');
    assert.throws(() => document.getLineCharCount(1));
    assert.throws(() => document.charIndexToPosition(2));
    assert.throws(() => new M.HighlightEngine({ inlineStyle: true })); // a plain object is no HighlightConfig
    assert.throws(() => engine.loadDocument({}));
    engine.compileSyntaxFromJson(vexorin);
    const analyzer = engine.loadDocument(new M.Document('file:///f.vx', '真'));
    analyzer.analyze();
    assert.throws(() => analyzer.analyzeIncremental(5, 6, 'x'));
    assert.throws(() => analyzer.analyze().lines.get(1));
    assert.equal(analyzer.analyzeIncremental(1, 1, ' 假').lines.get(0).spans.size(), 2);
    const good = engine.loadDocument(new M.Document('file:///e.vx', '类 甲'));
    assert.equal(good.analyze().lines.get(0).spans.size(), 2);
  });
});

// Highlighting speed: our WebAssembly engine against a TextMate tokenizer (vscode-textmate on
// vscode-oniguruma) running the same rules (vexorin.tmLanguage.json), on the same generated file, in one run.
// Prints lines per second for both and the ratio, then the time of one 100 KB line that nothing matches.
//   node bench/highlight/run.mjs [lines]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { loadModule, repo, vexorinPath } from '../../Highlight/tests/module.mjs';
import { peerRegistry, vsctm } from './peer.mjs';

const lineCount = Number(process.argv[2] ?? 10000);
const runs = Number(process.env.BENCH_RUNS ?? 9);

// A 岚枢 file of `lineCount` lines: the corpus program over and over, its names numbered per copy.
function makeSource() {
  const template = readFileSync(join(repo, 'Highlight', 'tests', 'corpus', 'program.vx'), 'utf8').split('\n');
  const lines = [];
  for (let copy = 0; lines.length < lineCount; ++copy) {
    for (const line of template) {
      if (lines.length === lineCount) break;
      lines.push(line.replace(/主窗口|计算|标题|计数|按钮1/g, (name) => name + copy));
    }
  }
  return lines;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function time(fn) {
  fn(); // warm up
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const start = performance.now();
    fn();
    times.push(performance.now() - start);
  }
  return median(times);
}

const lines = makeSource();
const text = lines.join('\n');

// Ours, as the page uses it: inline styles on, a document per text, analysed whole.
const M = await loadModule();
const config = new M.HighlightConfig();
config.inlineStyle = true;
const engine = new M.HighlightEngine(config);
engine.compileSyntaxFromJson(readFileSync(vexorinPath, 'utf8'));
let spanCount = 0;
function ours(readSpans) {
  const document = new M.Document('file:///bench/bench.vx', text);
  const analyzer = engine.loadDocument(document);
  const result = analyzer.analyze();
  if (readSpans) {
    // What the page does with a result: every span's columns and look copied into plain values.
    spanCount = 0;
    const list = result.lines;
    for (let i = 0, n = list.size(); i < n; ++i) {
      const line = list.get(i);
      const spans = line.spans;
      for (let j = 0, m = spans.size(); j < m; ++j) {
        const span = spans.get(j);
        const range = span.range;
        const start = range.start;
        const end = range.end;
        const style = span.inlineStyle;
        spanCount += start.column <= end.column && style.foreground !== 1 ? 1 : 0;
        style.delete();
        end.delete();
        start.delete();
        range.delete();
        span.delete();
      }
      spans.delete();
      line.delete();
    }
    list.delete();
  }
  result.delete();
  engine.removeDocument('file:///bench/bench.vx');
  analyzer.delete();
  document.delete();
}

// The peer.
const grammar = await (await peerRegistry()).loadGrammar('source.vx');
let tokenCount = 0;
function peer(binary) {
  let stack = vsctm.INITIAL;
  tokenCount = 0;
  for (const line of lines) {
    const result = binary ? grammar.tokenizeLine2(line, stack) : grammar.tokenizeLine(line, stack);
    tokenCount += binary ? result.tokens.length / 2 : result.tokens.length;
    stack = result.ruleStack;
  }
}

const perSecond = (ms) => Math.round((lineCount / ms) * 1000);
const oursMs = time(() => ours(false));
const oursReadMs = time(() => ours(true));
const peerMs = time(() => peer(true));
const peerScopesMs = time(() => peer(false));
console.log(`highlight bench: ${lineCount} lines, ${text.length} UTF-16 units, median of ${runs} runs`);
console.log(`  lumatrace (wasm) analyze:               ${oursMs.toFixed(1)} ms  ${perSecond(oursMs)} lines/s`);
console.log(
  `  lumatrace (wasm) analyze + read spans:  ${oursReadMs.toFixed(1)} ms  ${perSecond(oursReadMs)} lines/s  (${spanCount} spans)`,
);
console.log(`  vscode-textmate tokenizeLine2:          ${peerMs.toFixed(1)} ms  ${perSecond(peerMs)} lines/s`);
console.log(
  `  vscode-textmate tokenizeLine (scopes):  ${peerScopesMs.toFixed(1)} ms  ${perSecond(peerScopesMs)} lines/s  (${tokenCount} tokens)`,
);
console.log(`  ratio ours/peer (analyze vs tokenizeLine2): ${(peerMs / oursMs).toFixed(2)}x`);
console.log(`  ratio ours/peer (with span reading):        ${(peerMs / oursReadMs).toFixed(2)}x`);

// One line of 100 KB that no rule matches.
const unmatched = '~ !^&;|#'.repeat(12800);
const analyzer = engine.createAnalyzerByName('vexorin');
const info = new M.TextLineInfo();
const longOurs = time(() => {
  const result = analyzer.analyzeLine(unmatched, info);
  if (result.highlight.spans.size() !== 0) throw new Error('the unmatched line got spans');
  result.delete();
});
const longPeer = time(() => grammar.tokenizeLine2(unmatched, vsctm.INITIAL));
console.log(
  `  100 KB line without matches: lumatrace ${longOurs.toFixed(2)} ms, vscode-textmate ${longPeer.toFixed(2)} ms`,
);

// Highlighting speed on the page's path: our WebAssembly engine against a TextMate tokenizer
// (vscode-textmate on vscode-oniguruma) running the same rules (vexorin.tmLanguage.json), in one run.
// Both sides hand every span or token to script code, as the page must. Three cases:
//   - a whole file (default 10,000 lines): analysed and every span read;
//   - one typed character in a 5,000-line document: the re-analysis and the lines it changed read;
//     the peer re-tokenises from the edited line until a line ends in the state it had before;
//   - one line of 100 KB that no rule matches.
// Every case warms both sides up alike, then alternates them; figures are medians (and p95 for typing).
//   node bench/highlight/run.mjs [lines]        BENCH_RUNS=N sets the samples of the whole-file case
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { loadModule, repo, vexorinPath } from '../../Highlight/tests/module.mjs';
import { peerRegistry, vsctm } from './peer.mjs';

const lineCount = Number(process.argv[2] ?? 10000);
const runs = Number(process.env.BENCH_RUNS ?? 9);
const keystrokes = 400;
const warmUps = 2;

// A 岚枢 file of `count` lines: the corpus program over and over, its names numbered per copy.
function makeLines(count) {
  const template = readFileSync(join(repo, 'Highlight', 'tests', 'corpus', 'program.vx'), 'utf8').split('\n');
  const lines = [];
  for (let copy = 0; lines.length < count; ++copy) {
    for (const line of template) {
      if (lines.length === count) break;
      lines.push(line.replace(/主窗口|计算|标题|计数|按钮1/g, (name) => name + copy));
    }
  }
  return lines;
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p95 = (values) => sorted(values)[Math.min(values.length - 1, Math.round(0.95 * (values.length - 1)))];

// Times both sides `samples` times each, in turns, after `warmUps` untimed calls of each.
function race(samples, ours, peer) {
  for (let i = 0; i < warmUps; ++i) {
    ours();
    peer();
  }
  const times = { ours: [], peer: [] };
  for (let i = 0; i < samples; ++i) {
    for (const [side, fn] of i % 2
      ? [
          ['peer', peer],
          ['ours', ours],
        ]
      : [
          ['ours', ours],
          ['peer', peer],
        ]) {
      const start = performance.now();
      fn();
      times[side].push(performance.now() - start);
    }
  }
  return times;
}

// Ours, as the page uses it: inline styles on, a document per text, every span read from the packed array.
const M = await loadModule();
const config = new M.HighlightConfig();
config.inlineStyle = true;
const engine = new M.HighlightEngine(config);
engine.compileSyntaxFromJson(readFileSync(vexorinPath, 'utf8'));

// What the page does with spans: every field of every span reaches script code.
let checksum = 0;
function readPacked(words) {
  let sum = 0;
  for (let i = 0; i < words.length; i += 7) sum += words[i + 1] + words[i + 2] + words[i + 3] + (words[i + 6] & 1);
  checksum += sum;
  return words.length / 7;
}

let uriCount = 0;
function oursWhole(text) {
  const uri = `file:///bench/whole${uriCount++}.vx`;
  const document = new M.Document(uri, text);
  const analyzer = engine.loadDocument(document);
  const result = analyzer.analyze();
  const spans = readPacked(result.spans(0, result.lineCount()));
  result.delete();
  engine.removeDocument(uri);
  analyzer.delete();
  document.delete();
  return spans;
}

// The peer: the same rules as a TextMate grammar; its binary tokens are read like ours.
const registry = await peerRegistry();
// Colours like ours, so that its tokens carry looks as our spans do (without a theme it would merge
// every token of a line into one).
const look = (scope, foreground, fontStyle = '') => ({ scope, settings: { foreground, fontStyle } });
registry.setTheme({
  settings: [
    { settings: { foreground: '#D4D4D4', background: '#1E1E1E' } },
    look('keyword', '#569CD6', 'bold'),
    look('string', '#BD63C5'),
    look('constant.numeric', '#E4FAD5'),
    look('comment', '#60AE6F'),
    look('entity.name.class', '#4EC9B0'),
    look('entity.name.function', '#9CDCFE'),
    look('variable', '#9B9BC8'),
    look('punctuation', '#D69D85'),
    look('storage.annotation', '#FFFD9B'),
  ],
});
const grammar = await registry.loadGrammar('source.vx');

function readTokens(tokens) {
  let sum = 0;
  for (let i = 0; i < tokens.length; i += 2) sum += tokens[i] + (tokens[i + 1] & 0xff);
  checksum += sum;
  return tokens.length / 2;
}

function peerWhole(lines) {
  let stack = vsctm.INITIAL;
  let tokens = 0;
  for (const line of lines) {
    const result = grammar.tokenizeLine2(line, stack);
    tokens += readTokens(result.tokens);
    stack = result.ruleStack;
  }
  return tokens;
}

const verdict = (met) => (met ? 'met' : 'NOT met');

// 1. The whole file.
const lines = makeLines(lineCount);
const text = lines.join('\n');
const spanCount = oursWhole(text);
const tokenCount = peerWhole(lines);
const whole = race(
  runs,
  () => oursWhole(text),
  () => peerWhole(lines),
);
const perSecond = (ms) => Math.round((lineCount / ms) * 1000);
const wholeOurs = median(whole.ours);
const wholePeer = median(whole.peer);
console.log(`highlight bench: ${lineCount} lines, ${text.length} UTF-16 units; medians of ${runs} turns`);
console.log(`  whole file, results read into script code:`);
console.log(
  `    lumatrace (wasm) analyze + spans():    ${wholeOurs.toFixed(1)} ms  ${perSecond(wholeOurs)} lines/s  (${spanCount} spans)`,
);
console.log(
  `    vscode-textmate tokenizeLine2 + read:  ${wholePeer.toFixed(1)} ms  ${perSecond(wholePeer)} lines/s  (${tokenCount} tokens)`,
);
console.log(`    speed ours/peer: ${(wholePeer / wholeOurs).toFixed(2)}x`);

// 2. One typed character in a 5,000-line document: "x" typed into a name of the middle line, then taken
// away again, in turns.
const typingLines = makeLines(5000);
const editLine = typingLines.findIndex((line, i) => i >= 2500 && line.includes('变量 计数'));
const editColumn = [...typingLines[editLine]].indexOf('计') + 1;
const typingUri = 'file:///bench/typing.vx';
const typingDocument = new M.Document(typingUri, typingLines.join('\n'));
const typingAnalyzer = engine.loadDocument(typingDocument);
typingAnalyzer.analyze().delete();
const editOffset = typingDocument.charIndexOfLine(editLine) + editColumn;
let oursTyped = false;
let changedLines = 0;
function oursKeystroke() {
  const result = oursTyped
    ? typingAnalyzer.analyzeIncremental(editOffset, editOffset + 1, '')
    : typingAnalyzer.analyzeIncremental(editOffset, editOffset, 'x');
  oursTyped = !oursTyped;
  changedLines = result.changedLineCount;
  readPacked(result.spans(result.firstChangedLine, result.changedLineCount));
  result.delete();
}

// The peer keeps each line's end state, as an editor's tokenizer store does.
const peerText = [...typingLines];
const peerStates = [];
{
  let stack = vsctm.INITIAL;
  for (const line of peerText) {
    stack = grammar.tokenizeLine2(line, stack).ruleStack;
    peerStates.push(stack);
  }
}
const editUnit = typingLines[editLine].indexOf('计') + 1;
let peerTyped = false;
let peerLinesRetokenized = 0;
function peerKeystroke() {
  const line = typingLines[editLine];
  peerText[editLine] = peerTyped ? line : line.slice(0, editUnit) + 'x' + line.slice(editUnit);
  peerTyped = !peerTyped;
  peerLinesRetokenized = 0;
  for (let l = editLine; l < peerText.length; ++l) {
    const result = grammar.tokenizeLine2(peerText[l], l ? peerStates[l - 1] : vsctm.INITIAL);
    readTokens(result.tokens);
    ++peerLinesRetokenized;
    const same = result.ruleStack.equals(peerStates[l]);
    peerStates[l] = result.ruleStack;
    if (same) break;
  }
}
const typing = race(keystrokes, oursKeystroke, peerKeystroke);
const typeOurs = median(typing.ours);
const typePeer = median(typing.peer);
console.log(`  one typed character in a 5,000-line document (${keystrokes} keystrokes each):`);
console.log(
  `    lumatrace analyzeIncremental + spans(): p50 ${(typeOurs * 1000).toFixed(0)} µs, p95 ${(p95(typing.ours) * 1000).toFixed(0)} µs  (${changedLines} line(s) changed)`,
);
console.log(
  `    vscode-textmate tokenizeLine2 + read:   p50 ${(typePeer * 1000).toFixed(0)} µs, p95 ${(p95(typing.peer) * 1000).toFixed(0)} µs  (${peerLinesRetokenized} line(s) tokenised)`,
);
console.log(`    time ours/peer: ${(typeOurs / typePeer).toFixed(2)}x`);

// 3. One line of 100 KB that no rule matches.
const unmatched = '~ !^&;|#'.repeat(12800);
const unmatchedLines = [unmatched];
const long = race(
  Math.max(5, Math.ceil(runs / 2)),
  () => {
    if (oursWhole(unmatched) !== 0) throw new Error('the unmatched line got spans');
  },
  () => peerWhole(unmatchedLines),
);
const longOurs = median(long.ours);
const longPeer = median(long.peer);
console.log(
  `  one 100 KB line without matches: lumatrace ${longOurs.toFixed(2)} ms, vscode-textmate ${longPeer.toFixed(2)} ms, time ours/peer ${(longOurs / longPeer).toFixed(2)}x`,
);

console.log('goals:');
console.log(
  `  highlight on the page's path >= 2x the peer: ${(wholePeer / wholeOurs).toFixed(2)}x  ${verdict(wholePeer / wholeOurs >= 2)}`,
);
console.log(
  `  keystroke re-analysis <= 1x the peer: ${(typeOurs / typePeer).toFixed(2)}x  ${verdict(typeOurs <= typePeer)}`,
);
console.log(
  `  100 KB line without matches <= 1x the peer: ${(longOurs / longPeer).toFixed(2)}x  ${verdict(longOurs <= longPeer)}`,
);
if (checksum === 0.5) console.log(''); // keeps the reads from being optimised away

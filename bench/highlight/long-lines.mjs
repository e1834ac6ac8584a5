// Long lines that once made the 岚枢 description try every split of one word: letters, Han characters and
// `x = ` + a long word, at 2,500 to 20,000 characters. Prints each line's analysis time in our WebAssembly
// engine and in a TextMate tokenizer (vscode-textmate on vscode-oniguruma) running the same rules with the
// same identifier, from one run; a time that doubles with the length is linear.
//   node bench/highlight/long-lines.mjs [max characters]
import { readFileSync } from 'node:fs';

import { loadModule, vexorinPath } from '../../Highlight/tests/module.mjs';
import { grammarPath, peerRegistry, vsctm } from './peer.mjs';

const longest = Number(process.argv[2] ?? 20000);
const runs = Number(process.env.BENCH_RUNS ?? 5);
// The peer has no guard of its own: past this many characters one of its lines takes minutes.
const peerLongest = Number(process.env.BENCH_PEER_LONGEST ?? 10000);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
function time(fn, times = runs) {
  fn();
  const samples = [];
  for (let i = 0; i < times; ++i) {
    const start = performance.now();
    fn();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

const M = await loadModule();
const config = new M.HighlightConfig();
config.inlineStyle = true;
const engine = new M.HighlightEngine(config);
const description = readFileSync(vexorinPath, 'utf8');
engine.compileSyntaxFromJson(description);
const analyzer = engine.createAnalyzerByName('vexorin');
const info = new M.TextLineInfo();

// The peer's grammar, with the identifier of our description put in place of its own.
const v = JSON.parse(description).variables;
const ours = (v.identifierBoundary + v.identifierStart + v.identifierPart).replaceAll('\\', '\\\\');
const grammarText = readFileSync(grammarPath, 'utf8').replaceAll(
  '[\\\\p{Han}\\\\w_$]+[\\\\p{Han}\\\\w_$0-9]*',
  () => ours,
);
const grammar = await (await peerRegistry(grammarText)).loadGrammar('source.vx');

const cases = [
  ['letters', (n) => 'a'.repeat(n)],
  ['汉字', (n) => '汉'.repeat(n)],
  ['x = word', (n) => 'x = ' + 'b'.repeat(n - 4)],
];
console.log(`long lines: median of ${runs} runs (the peer once past ${peerLongest / 2} characters)`);
for (const [name, make] of cases) {
  for (let n = 2500; n <= longest; n *= 2) {
    const line = make(n);
    const oursMs = time(() => analyzer.analyzeLine(line, info).delete());
    let peer = 'not run';
    if (n <= peerLongest) {
      const peerMs = time(() => grammar.tokenizeLine2(line, vsctm.INITIAL), n > peerLongest / 2 ? 1 : runs);
      peer = `${peerMs.toFixed(1)} ms`;
    }
    console.log(
      `  ${name.padEnd(9)} ${String(n).padStart(6)} chars: lumatrace ${oursMs.toFixed(1)} ms, vscode-textmate ${peer}`,
    );
  }
}

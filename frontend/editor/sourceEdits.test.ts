import { describe, expect, test } from 'vitest';
import type { EditRecord } from './compilerRecords';
import { changeSeq, createSourceEdits, nextChangeSeq, type SourceChange } from './sourceEdits';

// The notices as texts: "path: whole TEXT" or "path: L:C-L:C>TEXT …".
function recorded() {
  const sent: string[] = [];
  const pauses: Array<() => void> = [];
  const edits = createSourceEdits(
    {
      whole: (path, text) => sent.push(`${path}: whole ${text}`),
      ranges: (path, list) =>
        sent.push(
          `${path}: ` + list.map((e) => `${e.startLine}:${e.startCol}-${e.endLine}:${e.endCol}>${e.newText}`).join(' '),
        ),
    },
    (run) => {
      pauses.push(run);
      return () => pauses.splice(pauses.indexOf(run), 1);
    },
  );
  const pause = () => pauses.splice(0).forEach((run) => run());
  return { sent, edits, pause, pending: () => pauses.length };
}

const insert = (line: number, col: number, newText: string): EditRecord => ({
  startLine: line,
  startCol: col,
  endLine: line,
  endCol: col,
  newText,
});
// The next change of `model`, as the editor reports it.
const changeOf = (model: object, ...edits: EditRecord[]): SourceChange => ({ model, seq: nextChangeSeq(model), edits });

describe('source notices', () => {
  test('wait for the pause: a burst goes once, stretches in order; a flush sends at once; a drop loses them', () => {
    const { sent, edits, pause, pending } = recorded();
    const a = {};
    edits.change('a.vx', 'x', changeOf(a, insert(0, 0, 'x')));
    edits.change('b.vx', 'y', changeOf({}, insert(0, 0, 'y')));
    edits.change('a.vx', 'xy', changeOf(a, insert(0, 1, 'y')));
    edits.change('a.vx', 'xyz', changeOf(a, insert(0, 2, 'z')));
    expect(sent).toEqual([]);
    expect(pending()).toBe(1);
    pause();
    // A model's first change sends its whole text, the last one of the burst.
    expect(sent).toEqual(['a.vx: whole xyz', 'b.vx: whole y']);
    // The ones after it, what they replaced.
    edits.change('a.vx', 'xyz!', changeOf(a, insert(0, 3, '!')));
    edits.change('a.vx', 'xyz!?', changeOf(a, insert(0, 4, '?')));
    edits.flush();
    expect(sent.at(-1)).toBe('a.vx: 0:3-0:3>! 0:4-0:4>?');
    expect(pending()).toBe(0);
    edits.change('a.vx', 'xyz!?.', changeOf(a, insert(0, 5, '.')));
    edits.drop();
    pause();
    expect(sent).toHaveLength(3);
    // After a drop the copies hold none of the texts.
    edits.change('a.vx', 'xyz!?..', changeOf(a, insert(0, 6, '.')));
    edits.flush();
    expect(sent.at(-1)).toBe('a.vx: whole xyz!?..');
  });

  test.each<[string, (model: object) => SourceChange | undefined, string]>([
    ['the next change of the same model', (m) => changeOf(m, insert(0, 3, 'd')), '0:3-0:3>d'],
    [
      'a change after one that never reached the copies',
      (m) => (nextChangeSeq(m), changeOf(m, insert(0, 3, 'd'))),
      'whole',
    ],
    ['the first change of another model of the file', () => changeOf({}, insert(0, 3, 'd')), 'whole'],
    ['a change that names no stretches', (m) => ({ model: m, seq: nextChangeSeq(m), edits: null }), 'whole'],
    ['a text without the change', () => undefined, 'whole'],
    [
      'a stretch bringing a character outside the Basic Multilingual Plane',
      (m) => changeOf(m, insert(0, 3, '😀')),
      'whole',
    ],
  ])('%s', (_name, next, expected) => {
    const { sent, edits } = recorded();
    const model = {};
    edits.change('a.vx', 'abc', changeOf(model, insert(0, 0, 'abc')));
    edits.flush();
    edits.change('a.vx', 'abcd', next(model));
    edits.flush();
    expect(sent[1]).toBe(expected === 'whole' ? 'a.vx: whole abcd' : `a.vx: ${expected}`);
  });

  test('a text holding an astral character goes whole until a whole text without one', () => {
    const { sent, edits } = recorded();
    const model = {};
    edits.change('a.vx', '😀', changeOf(model, insert(0, 0, '😀')));
    edits.change('a.vx', '😀a', changeOf(model, insert(0, 2, 'a')));
    edits.flush();
    expect(sent).toEqual(['a.vx: whole 😀a']);
    edits.change('a.vx', 'a', { model, seq: nextChangeSeq(model), edits: null });
    edits.change('a.vx', 'ab', changeOf(model, insert(0, 1, 'b')));
    edits.flush();
    expect(sent.slice(1)).toEqual(['a.vx: whole ab']);
    edits.change('a.vx', 'abc', changeOf(model, insert(0, 2, 'c')));
    edits.flush();
    expect(sent.at(-1)).toBe('a.vx: 0:2-0:2>c');
  });

  test('a query sends the whole text only where the copies do not hold the model’s latest one', () => {
    const { sent, edits } = recorded();
    const model = {};
    edits.change('a.vx', 'a', changeOf(model, insert(0, 0, 'a')));
    edits.change('a.vx', 'ab', changeOf(model, insert(0, 1, 'b')));
    edits.sync('a.vx', model, () => 'ab');
    expect(sent).toEqual(['a.vx: whole ab']);
    edits.sync('a.vx', model, () => 'ab');
    expect(sent).toHaveLength(1);
    // A change that did not reach the copies (typed while the project was not ready).
    nextChangeSeq(model);
    edits.sync('a.vx', model, () => 'abc');
    expect(sent.at(-1)).toBe('a.vx: whole abc');
    expect(changeSeq(model)).toBe(3);
    edits.sync('b.vx', {}, () => 'new');
    expect(sent.at(-1)).toBe('b.vx: whole new');
  });

  test('sources moved keep what the copies hold; sources deleted or created anew lose it', () => {
    const { sent, edits } = recorded();
    const [a, b] = [{}, {}];
    edits.change('src/a.vx', 'a', changeOf(a, insert(0, 0, 'a')));
    edits.change('lib/b.vx', 'b', changeOf(b, insert(0, 0, 'b')));
    edits.flush();
    edits.move('src', 'moved');
    edits.forget('lib');
    edits.change('moved/a.vx', 'aa', changeOf(a, insert(0, 1, 'a')));
    edits.change('lib/b.vx', 'bb', changeOf(b, insert(0, 1, 'b')));
    edits.flush();
    expect(sent.slice(2)).toEqual(['moved/a.vx: 0:1-0:1>a', 'lib/b.vx: whole bb']);
  });
});

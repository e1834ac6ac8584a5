import { expect, test } from 'vitest';
import { createSourceEdits } from './sourceEdits';

test('edits wait for the frame: each file sends its last text once; a flush sends them at once; a drop loses them', () => {
  const sent: string[][] = [];
  const frames: Array<() => void> = [];
  const edits = createSourceEdits(
    (path, text) => sent.push([path, text]),
    (run) => frames.push(run),
  );
  edits.change('a.vx', '1');
  edits.change('b.vx', '1');
  edits.change('a.vx', '2');
  expect(sent).toEqual([]);
  expect(frames).toHaveLength(1);
  frames.shift()!();
  expect(sent).toEqual([
    ['a.vx', '2'],
    ['b.vx', '1'],
  ]);
  // A request about the text flushes before the frame; the frame then has nothing left to send.
  edits.change('a.vx', '3');
  edits.flush();
  expect(sent.at(-1)).toEqual(['a.vx', '3']);
  frames.shift()!();
  expect(sent).toHaveLength(3);
  edits.change('a.vx', '4');
  edits.drop();
  frames.shift()!();
  expect(sent).toHaveLength(3);
});

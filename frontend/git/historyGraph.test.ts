import { describe, expect, test } from 'vitest';
import { graphWidth, LANE_COLORS, rowNode, rowSegments } from './historyGraph';
import { commit } from './testRecords';

// The lanes the native log gives the merge M of F1 into C2 above C1 and the root C0 (walk order M, F1, C2, C1, C0).
const LOG = [
  commit('M', 0, [
    [0, 0, 0],
    [0, 1, 1],
  ]),
  commit('F1', 1, [
    [0, 0, 0],
    [1, 1, 1],
  ]),
  commit('C2', 0, [
    [1, 1, 1],
    [0, 1, 0],
  ]),
  commit('C1', 1, [[1, 1, 1]]),
  commit('C0', 1, []),
];

const shape = (c: (typeof LOG)[number]) => rowSegments(c).map((s) => ({ points: s.points, color: s.color }));

describe('the graph of the merge example', () => {
  test('every row is two lanes wide', () => {
    expect(graphWidth(LOG)).toBe(28);
    expect(graphWidth([])).toBe(14);
  });

  test('segments: straight through the row in one lane, curves from the node into another lane', () => {
    const [green, blue] = LANE_COLORS;
    expect(LOG.map(shape)).toEqual([
      [
        {
          points: [
            [7, 0],
            [7, 40],
          ],
          color: green,
        },
        {
          points: [
            [7, 20],
            [7, 30],
            [21, 30],
            [21, 40],
          ],
          color: blue,
        },
      ],
      [
        {
          points: [
            [7, 0],
            [7, 40],
          ],
          color: green,
        },
        {
          points: [
            [21, 0],
            [21, 40],
          ],
          color: blue,
        },
      ],
      [
        {
          points: [
            [21, 0],
            [21, 40],
          ],
          color: blue,
        },
        {
          points: [
            [7, 20],
            [7, 30],
            [21, 30],
            [21, 40],
          ],
          color: green,
        },
      ],
      [
        {
          points: [
            [21, 0],
            [21, 40],
          ],
          color: blue,
        },
      ],
      [],
    ]);
  });

  test('nodes sit mid-row in their lane, coloured like the first segment leaving them', () => {
    const [green, blue] = LANE_COLORS;
    expect(LOG.map(rowNode)).toEqual([
      { cx: 7, cy: 20, color: green },
      { cx: 21, cy: 20, color: blue },
      // C2's own segment into lane 1 keeps its colour, not the pass-through before it.
      { cx: 7, cy: 20, color: green },
      { cx: 21, cy: 20, color: blue },
      // The root leaves nothing and takes colour 0, whatever its lane's colour.
      { cx: 21, cy: 20, color: green },
    ]);
  });

  test('colour numbers wrap around the eight lane colours', () => {
    expect(rowSegments(commit('X', 0, [[0, 0, 9]]))[0].color).toBe(LANE_COLORS[1]);
  });
});

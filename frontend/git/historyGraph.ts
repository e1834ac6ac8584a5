// The geometry of the history view's commit graph. The native log already decided every lane; a row here only
// turns its node column and segments into shapes inside a box of one row's height.
import type { CommitInfo } from './records';

export const LANE_WIDTH = 14;
export const HISTORY_ROW_HEIGHT = 40;
export const NODE_RADIUS = 3.5;
const MID = HISTORY_ROW_HEIGHT / 2;
// Where a curve bends: three quarters down the row, so it leaves the node and lands square on the next row.
const BEND = (HISTORY_ROW_HEIGHT * 3) / 4;

export const LANE_COLORS = ['#4ec9b0', '#569cd6', '#c586c0', '#ce9178', '#dcdcaa', '#9cdcfe', '#d16969', '#b5cea8'];

export const laneColor = (index: number) => LANE_COLORS[index % LANE_COLORS.length];
export const laneX = (col: number) => col * LANE_WIDTH + LANE_WIDTH / 2;

// One width for every row, from the widest column of the whole loaded log (also rows a filter hides), so the
// rows' text lines up.
export function graphWidth(entries: readonly CommitInfo[]): number {
  let widest = 0;
  for (const c of entries) {
    widest = Math.max(widest, c.graph_col);
    for (const l of c.graph_lines) widest = Math.max(widest, l.from_col, l.to_col);
  }
  return (widest + 1) * LANE_WIDTH;
}

export type GraphPoint = readonly [x: number, y: number];

export interface GraphSegment {
  // A straight line through the whole row (its two ends), or a curve from the node down into another column (its
  // start, both control points and its end).
  points: readonly GraphPoint[];
  color: string;
}

export function rowSegments(commit: CommitInfo): GraphSegment[] {
  return commit.graph_lines.map((l) => {
    const a = laneX(l.from_col);
    const b = laneX(l.to_col);
    const points: GraphPoint[] =
      a === b
        ? [
            [a, 0],
            [b, HISTORY_ROW_HEIGHT],
          ]
        : [
            [a, MID],
            [a, BEND],
            [b, BEND],
            [b, HISTORY_ROW_HEIGHT],
          ];
    return { points, color: laneColor(l.color_idx) };
  });
}

export interface GraphNode {
  cx: number;
  cy: number;
  color: string;
}

// The node takes the colour of the first segment that leaves it; a root commit has none and takes colour 0.
export function rowNode(commit: CommitInfo): GraphNode {
  const leaving = commit.graph_lines.find((l) => l.from_col === commit.graph_col);
  return { cx: laneX(commit.graph_col), cy: MID, color: laneColor(leaving?.color_idx ?? 0) };
}

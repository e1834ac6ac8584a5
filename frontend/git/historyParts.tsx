// Small pieces the history list and the commit detail share: the row graph, the author avatar, the id and
// reference chips, and a file's change bar. They are plain elements with class names, styled once by
// `historyViewSx` on the view's root: a scroll through thousands of commits mounts rows every frame, and
// per-element style objects would be worked out again for each of them.
import { alpha, type Theme } from '@mui/material/styles';
import { memo } from 'react';
import { HISTORY_ROW_HEIGHT, NODE_RADIUS, rowNode, rowSegments } from './historyGraph';
import { avatarColor, avatarLetter, changeBarBlocks, refChipLook } from './historyLook';
import type { CommitInfo } from './records';
import { ADDED_COLOR, DELETED_COLOR } from './statusLook';

export const MONO_FONT = "'JetBrains Mono', 'Noto Sans Mono', monospace";

// The root of either face of the history view: a full-height column, with the shared pieces' look.
export const historyViewSx = (theme: Theme) => ({
  height: '100%',
  display: 'flex',
  flexDirection: 'column',
  minHeight: 0,
  '& .vx-id-chip': {
    fontFamily: MONO_FONT,
    fontSize: '0.65rem',
    padding: '0 4px',
    borderRadius: '3px',
    flexShrink: 0,
    color: theme.palette.primary.main,
    backgroundColor: alpha(theme.palette.primary.main, 0.12),
  },
  '& .vx-ref-chip': {
    display: 'inline-flex',
    alignItems: 'center',
    flexShrink: 0,
    height: 16,
    padding: '0 4px',
    boxSizing: 'border-box',
    fontSize: '0.55rem',
    fontWeight: 600,
    borderRadius: '3px',
    borderWidth: 1,
    borderStyle: 'solid',
    whiteSpace: 'nowrap',
  },
  '& .vx-avatar': {
    borderRadius: '50%',
    flexShrink: 0,
    color: '#fff',
    fontWeight: 600,
    textAlign: 'center',
    userSelect: 'none',
  },
  '& .vx-change-bar': { display: 'flex', gap: '1px', flexShrink: 0 },
  '& .vx-change-bar > span': { width: 3, height: 8, borderRadius: '1px' },
});

// One row's part of the graph: its segments, then its node on top of them.
export const CommitGraph = memo(function CommitGraph({ commit, width }: { commit: CommitInfo; width: number }) {
  const node = rowNode(commit);
  return (
    <svg
      data-testid="git-graph"
      width={width}
      height={HISTORY_ROW_HEIGHT}
      viewBox={`0 0 ${width} ${HISTORY_ROW_HEIGHT}`}
      style={{ flexShrink: 0, display: 'block' }}
    >
      {rowSegments(commit).map((s, i) => (
        <path key={i} d={s.d} stroke={s.color} strokeWidth={1.5} fill="none" />
      ))}
      <circle
        data-testid="git-graph-node"
        cx={node.cx}
        cy={node.cy}
        r={NODE_RADIUS}
        fill={node.color}
        stroke="#1e1e1e"
        strokeWidth={1}
      />
    </svg>
  );
});

export function Avatar({ name, size }: { name: string; size: number }) {
  return (
    <span
      aria-hidden
      className="vx-avatar"
      style={{
        width: size,
        height: size,
        lineHeight: `${size}px`,
        fontSize: Math.round(size * 0.6),
        backgroundColor: avatarColor(name),
      }}
    >
      {avatarLetter(name)}
    </span>
  );
}

export const ShortIdChip = ({ id }: { id: string }) => <span className="vx-id-chip">{id}</span>;

export function RefChip({ label }: { label: string }) {
  const look = refChipLook(label);
  return (
    <span
      data-testid="git-ref-chip"
      className="vx-ref-chip"
      title={label}
      style={{ backgroundColor: look.background, color: look.color, borderColor: look.border }}
    >
      {look.text}
    </span>
  );
}

export function CommitChangeBar({ additions, deletions }: { additions: number; deletions: number }) {
  const { green, red } = changeBarBlocks(additions, deletions);
  const blocks = (n: number, color: string) =>
    Array.from({ length: n }, (_, i) => <span key={`${color}${i}`} style={{ backgroundColor: color }} />);
  return (
    <span data-testid="git-change-bar" className="vx-change-bar" title={`+${additions} -${deletions}`}>
      {blocks(green, ADDED_COLOR)}
      {blocks(red, DELETED_COLOR)}
    </span>
  );
}

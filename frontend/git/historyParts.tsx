// The look the history list and the commit detail share, given once by `historyViewSx` on the view's root (the
// list's rows, drawn by commitRowPainter.ts, carry the same class names), and the detail's small pieces: the
// author avatar, the id chip and a file's change bar.
import { alpha, type Theme } from '@mui/material/styles';
import { avatarColor, avatarLetter, changeBarBlocks } from './historyLook';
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

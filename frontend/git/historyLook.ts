// How the history view presents a commit: which entries a search shows, the author's avatar, the chips of
// reference labels, the status marks and change bars of a commit's files.
import type { CommitInfo } from './records';
import { statusLook } from './statusLook';

// A search of white space alone shows everything; otherwise the text counts as typed, spaces included.
export function filterCommits(entries: readonly CommitInfo[], search: string): readonly CommitInfo[] {
  if (search.trim() === '') return entries;
  const q = search.toLowerCase();
  const has = (text: string) => text.toLowerCase().includes(q);
  return entries.filter((c) => has(c.message) || has(c.author) || has(c.short_id) || c.refs.some(has));
}

export const AVATAR_COLORS = ['#4ec9b0', '#569cd6', '#c586c0', '#ce9178', '#dcdcaa', '#d16969', '#b5cea8', '#6a9fb5'];

// A name's hash over its UTF-16 code units: only the shifted term wraps to 32 bits, the sum itself stays
// exact, so a name always gets the same colour.
export function authorHash(name: string): number {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = name.charCodeAt(i) + ((h << 5) - h);
  return h;
}

export const avatarColor = (name: string) => AVATAR_COLORS[Math.abs(authorHash(name)) % AVATAR_COLORS.length];
export const avatarLetter = (name: string) => (name === '' ? '?' : [...name][0].toUpperCase());

export interface RefChipLook {
  text: string;
  background: string;
  color: string;
  border: string;
}

export function refChipLook(label: string): RefChipLook {
  if (label.startsWith('tag: '))
    return {
      text: label.slice(5),
      background: 'rgba(206,145,120,0.2)',
      color: '#ce9178',
      border: 'rgba(206,145,120,0.3)',
    };
  if (label.startsWith('origin/'))
    return { text: label, background: 'rgba(86,156,214,0.2)', color: '#569cd6', border: 'rgba(86,156,214,0.3)' };
  return { text: label, background: 'rgba(78,201,176,0.2)', color: '#4ec9b0', border: 'rgba(78,201,176,0.3)' };
}

// A commit's files are only ever added, deleted or modified; any other word reads as modified.
export const commitFileLook = (status: string) =>
  statusLook(status === 'added' || status === 'deleted' ? status : 'modified');

export const MAX_BAR_BLOCKS = 20;

// At most twenty blocks, shared out in proportion; the green share is rounded with halves up, in whole
// numbers so that no floating error moves a half.
export function changeBarBlocks(additions: number, deletions: number): { green: number; red: number } {
  const total = additions + deletions;
  if (total === 0) return { green: 0, red: 0 };
  const blocks = Math.min(total, MAX_BAR_BLOCKS);
  const green = Math.floor((2 * additions * blocks + total) / (2 * total));
  return { green, red: blocks - green };
}

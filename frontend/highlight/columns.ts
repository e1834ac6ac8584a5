// The engine counts a line's columns in code points, the editor in UTF-16 units (base/textColumns). A line
// without a character outside the Basic Multilingual Plane keeps its columns; for a line with one, every column
// is converted, so colours after it stay in place.
import { utf16Offsets } from '../base/textColumns';
import type { Token } from './engineAdapter';

// The line's tokens with UTF-16 columns (the same list when nothing changes); columns past the end stay past it.
export function toEditorColumns(line: string, tokens: readonly Token[]): readonly Token[] {
  const offsets = utf16Offsets(line);
  if (!offsets) return tokens;
  const last = offsets.length - 1;
  const at = (column: number) => (column <= last ? offsets[column] : offsets[last] + (column - last));
  return tokens.map((t) => ({ ...t, start: at(t.start), end: at(t.end) }));
}

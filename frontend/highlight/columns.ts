// The engine counts a line's columns in code points, the editor in UTF-16 units; they differ after a character
// outside the Basic Multilingual Plane (an emoji, a rare Han character), which takes two units. A line without
// one keeps its columns; for a line with one, every column is converted, so colours after it stay in place.
import type { Token } from './engineAdapter';

const HIGH_SURROGATE = /[\uD800-\uDBFF]/;

// The UTF-16 offset of every code point index of the line (one more entry for the line's end); null when the
// two counts agree on the whole line.
export function utf16Offsets(line: string): Uint32Array | null {
  if (!HIGH_SURROGATE.test(line)) return null;
  const offsets: number[] = [];
  let unit = 0;
  for (const ch of line) {
    offsets.push(unit);
    unit += ch.length;
  }
  offsets.push(unit);
  return Uint32Array.from(offsets);
}

// The line's tokens with UTF-16 columns (the same list when nothing changes); columns past the end stay past it.
export function toEditorColumns(line: string, tokens: readonly Token[]): readonly Token[] {
  const offsets = utf16Offsets(line);
  if (!offsets) return tokens;
  const last = offsets.length - 1;
  const at = (column: number) => (column <= last ? offsets[column] : offsets[last] + (column - last));
  return tokens.map((t) => ({ ...t, start: at(t.start), end: at(t.end) }));
}

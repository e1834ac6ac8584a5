// The compiler counts a line's columns in code points, the editor in UTF-16 units; they differ after a character
// outside the Basic Multilingual Plane (an emoji, a rare Han character), which takes two units. Every position
// that crosses between the two is converted here, once, with the text of its line. Columns count from 0.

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

// The UTF-16 column of a code point column; a column past the line's end stays as far past it.
export function utf16Column(line: string, codePointColumn: number): number {
  const offsets = utf16Offsets(line);
  if (!offsets) return codePointColumn;
  const last = offsets.length - 1;
  return codePointColumn <= last ? offsets[codePointColumn] : offsets[last] + (codePointColumn - last);
}

// The code point column of a UTF-16 column; one inside a pair counts as the pair's start.
export function codePointColumn(line: string, utf16: number): number {
  if (!HIGH_SURROGATE.test(line)) return utf16;
  let points = 0;
  let unit = 0;
  for (const ch of line) {
    if (unit + ch.length > utf16) return points;
    unit += ch.length;
    ++points;
  }
  return points + (utf16 - unit);
}

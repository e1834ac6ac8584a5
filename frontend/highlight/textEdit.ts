// The one replacement that turns a document's previous text into its new one, found from the common start and
// end of the two texts, with its ends in the engine's unit: code points counted from the text's start.
//
// A cut never falls inside a surrogate pair or between the "\r" and "\n" of one line break, so both ends are
// places the engine can name.

export interface TextEdit {
  start: number;
  end: number;
  text: string;
}

const isHigh = (code: number) => code >= 0xd800 && code <= 0xdbff;
const isLow = (code: number) => code >= 0xdc00 && code <= 0xdfff;
const CR = 13;
const LF = 10;

// Whether a cut at UTF-16 index `at` would split what must stay whole.
function splits(text: string, at: number): boolean {
  if (at <= 0 || at >= text.length) return false;
  const before = text.charCodeAt(at - 1);
  const after = text.charCodeAt(at);
  return (isHigh(before) && isLow(after)) || (before === CR && after === LF);
}

// Code points among the UTF-16 units [from, to) of the text.
function codePointsIn(text: string, from: number, to: number): number {
  let pairs = 0;
  for (let i = from; i < to; i++) if (isHigh(text.charCodeAt(i))) pairs++;
  return to - from - pairs;
}

export const hasAstral = (text: string) => /[\uD800-\uDBFF]/.test(text);

// Whether a text holds a character a cut could split: half of a surrogate pair, or the "\r" of a line break.
export const hasSplittable = (text: string) => /[\r\uD800-\uDFFF]/.test(text);

// An edit the editor reported, in UTF-16 units of `before`: `text` replaced [start, end).
export type ReportedEdit = TextEdit;

// The reported edit in the engine's unit, when it turns `before` into `after` and cuts nothing that must stay
// whole; else null (the caller compares the texts instead). Checking it costs the inserted text's length, not
// the document's. `splittable` false says `before` holds no character a cut could split (no "\r", no surrogate):
// then an edit inserting none is taken by the lengths alone, without reading either text, since the first read of
// a text the editor just built copies all of it.
export function reportedTextEdit(
  before: string,
  after: string,
  edit: ReportedEdit,
  astral = true,
  splittable = true,
): TextEdit | null {
  const { start, end, text } = edit;
  if (start < 0 || end < start || end > before.length) return null;
  if (before.length - (end - start) + text.length !== after.length) return null;
  if (!splittable && !hasSplittable(text)) return edit;
  if (!after.startsWith(text, start)) return null;
  if (splits(before, start) || splits(before, end) || splits(after, start) || splits(after, start + text.length))
    return null;
  if (!astral) return edit;
  const from = codePointsIn(before, 0, start);
  return { start: from, end: from + codePointsIn(before, start, end), text };
}

// The edit from `before` to `after`; null when they are equal. `astral` says whether `before` may hold a
// character outside the Basic Multilingual Plane (without one, UTF-16 indexes are code points already).
export function textEditBetween(before: string, after: string, astral = true): TextEdit | null {
  if (before === after) return null;
  const shorter = Math.min(before.length, after.length);
  let prefix = 0;
  while (prefix < shorter && before.charCodeAt(prefix) === after.charCodeAt(prefix)) prefix++;
  while (splits(before, prefix) || splits(after, prefix)) prefix--;
  let suffix = 0;
  const room = shorter - prefix;
  while (suffix < room && before.charCodeAt(before.length - 1 - suffix) === after.charCodeAt(after.length - 1 - suffix))
    suffix++;
  while (suffix > 0 && (splits(before, before.length - suffix) || splits(after, after.length - suffix))) suffix--;
  const removedEnd = before.length - suffix;
  const text = after.slice(prefix, after.length - suffix);
  if (!astral) return { start: prefix, end: removedEnd, text };
  const start = codePointsIn(before, 0, prefix);
  return { start, end: start + codePointsIn(before, prefix, removedEnd), text };
}

// Cuts of texts for the model, counted in UTF-16 code units as the page's strings are.

// The first `limit` code units, one fewer when the cut would split a surrogate pair: half a character would
// reach the model as a broken one.
export function firstUnits(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const code = text.charCodeAt(limit - 1);
  const end = code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit;
  return text.slice(0, end);
}

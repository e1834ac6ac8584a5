// Writes a text to the system clipboard. Where the clipboard interface is missing or refuses (a page that is
// not focused, an older web view), the document's copy command on a hidden text field does the same.
export function copyText(text: string, tag: string): void {
  const fallback = (why: unknown) => {
    if (!copyWithCommand(text)) console.error(`[${tag}] 复制失败:`, why);
  };
  if (!navigator.clipboard) fallback('no clipboard');
  else navigator.clipboard.writeText(text).catch(fallback);
}

function copyWithCommand(text: string): boolean {
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.opacity = '0';
  document.body.appendChild(field);
  field.select();
  try {
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    field.remove();
  }
}

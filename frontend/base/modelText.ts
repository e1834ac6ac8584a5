// The whole text of an editor model, read once per version of it. The editor builds a new string at every call
// (milliseconds for a file of thousands of lines), and several listeners of one change each want the text.
export interface VersionedText {
  getValue(): string;
  getVersionId(): number;
}

const lastRead = new WeakMap<VersionedText, { version: number; text: string }>();

export function modelText(model: VersionedText): string {
  const version = model.getVersionId();
  const last = lastRead.get(model);
  if (last?.version === version) return last.text;
  const text = model.getValue();
  lastRead.set(model, { version, text });
  return text;
}

// The text of one open editor tab, held as lines split at "\n". A "\r" before a break stays part of its line, so
// a CRLF file comes back byte for byte, and so does a text that ends in "\n" (its last line is empty).
export class TextDocumentModel {
  private lines: string[];

  constructor(text: string) {
    this.lines = text.split('\n');
  }

  getText(): string {
    return this.lines.join('\n');
  }

  setText(text: string): void {
    this.lines = text.split('\n');
  }
}

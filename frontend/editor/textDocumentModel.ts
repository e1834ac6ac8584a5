// The text of one open editor tab, kept whole and exactly as given: a CRLF file, or a text that ends in "\n",
// comes back byte for byte. The editor hands the text over on every key and the compiler takes it whole, so
// splitting it into lines would only make garbage while typing.
export class TextDocumentModel {
  constructor(private text: string) {}

  getText(): string {
    return this.text;
  }

  setText(text: string): void {
    this.text = text;
  }
}

// The control-sequence decoder: a state machine over UTF-16 code units that splits terminal output into
// printable runs, control characters and CSI sequences for a sink. Pure (no DOM), so node tools can drive it.
//
// A sequence cut by the end of one chunk goes on in the next: the state and the parameters read so far are
// kept between `feed` calls, so output split at any offset decodes the same. Nothing it keeps grows with the
// input: at most MAX_PARAMS parameters, each saturated at MAX_PARAM, and an OSC string that never ends is given
// up after MAX_OSC units.

export interface DecoderSink {
  // Prints `text` from `start` up to its first unit below U+0020 or up to `end`, and answers where it stopped.
  // (The sink finds the end of the run itself, so printable text is read once.)
  print(text: string, start: number, end: number): number;
  // A C0 control unit (below U+0020) other than ESC.
  control(code: number): void;
  // A CSI sequence: its final unit and its first `count` parameters (count ≥ 1).
  handleCSI(final: number, params: Int32Array, count: number): void;
}

const MAX_PARAMS = 32;
const MAX_PARAM = 65535;
const MAX_OSC = 65536;

const ESC = 0x1b;
const BEL = 0x07;

// Decoder states (plain numbers: the loop runs once per unit of output).
const GROUND = 0;
const ESCAPE = 1; // after ESC
const ESCAPE_INTERMEDIATE = 2; // after ESC and one or more of U+0020–U+002F: one more unit ends it
const CSI = 3; // after ESC "["
const OSC = 4; // after ESC "]"
const OSC_ESCAPE = 5; // an ESC inside an OSC string

// How the current CSI parameter is being read: like parseInt, blanks, then a sign, then digits.
const LEAD = 0;
const SIGN = 1;
const DIGITS = 2;
const DONE = 3;

export class ControlSequenceDecoder {
  private state = GROUND;
  private readonly params = new Int32Array(MAX_PARAMS);
  private count = 0;
  private value = 0;
  private negative = false;
  private field = LEAD;
  private privateMarker = false;
  private atStart = true;
  private oscLength = 0;

  feed(text: string, sink: DecoderSink): void {
    const n = text.length;
    let i = 0;
    while (i < n) {
      if (this.state === GROUND) {
        i = sink.print(text, i, n);
        if (i === n) return;
        const c = text.charCodeAt(i++);
        if (c === ESC) this.state = ESCAPE;
        else sink.control(c);
        continue;
      }
      const c = text.charCodeAt(i++);
      switch (this.state) {
        case ESCAPE:
          if (c === 0x5b) this.beginCsi();
          else if (c === 0x5d) {
            this.state = OSC;
            this.oscLength = 0;
          } else if (c >= 0x20 && c <= 0x2f) this.state = ESCAPE_INTERMEDIATE;
          else this.state = GROUND; // ESC 7, ESC 8, ESC = and the like: both units are skipped
          break;
        case ESCAPE_INTERMEDIATE:
          // A character-set designation such as ESC ( B: the designator is part of the sequence, not text.
          if (c < 0x20 || c > 0x2f) this.state = GROUND;
          break;
        case CSI:
          if (c >= 0x20 && c <= 0x3f) this.collect(c);
          else this.finishCsi(c, sink);
          break;
        case OSC:
          if (c === BEL) this.state = GROUND;
          else if (c === ESC) this.state = OSC_ESCAPE;
          else if (++this.oscLength > MAX_OSC) this.state = GROUND;
          break;
        case OSC_ESCAPE:
          if (c === 0x5c || c === BEL) this.state = GROUND;
          else if (c !== ESC) this.state = OSC;
          break;
      }
    }
  }

  private beginCsi(): void {
    this.state = CSI;
    this.count = 0;
    this.value = 0;
    this.negative = false;
    this.field = LEAD;
    this.privateMarker = false;
    this.atStart = true;
  }

  private collect(c: number): void {
    if (this.atStart) {
      this.atStart = false;
      // "<", "=", ">" and "?" open private sequences (modes, keyboard protocols, queries): none of them is a
      // cursor move or a colour, whatever its final.
      if (c >= 0x3c) {
        this.privateMarker = true;
        return;
      }
    }
    if (c === 0x3b) {
      this.endParam();
      return;
    }
    const digit = c >= 0x30 && c <= 0x39;
    switch (this.field) {
      case LEAD:
        if (digit) {
          this.value = c - 0x30;
          this.field = DIGITS;
        } else if (c === 0x2b || c === 0x2d) {
          this.negative = c === 0x2d;
          this.field = SIGN;
        } else if (c !== 0x20) this.field = DONE;
        break;
      case SIGN:
        if (digit) {
          this.value = c - 0x30;
          this.field = DIGITS;
        } else this.field = DONE;
        break;
      case DIGITS:
        if (digit) this.value = Math.min(MAX_PARAM, this.value * 10 + (c - 0x30));
        else this.field = DONE;
        break;
    }
  }

  // A field that never reached a digit counts as 0.
  private endParam(): void {
    if (this.count < MAX_PARAMS) this.params[this.count++] = this.negative ? -this.value : this.value;
    this.value = 0;
    this.negative = false;
    this.field = LEAD;
  }

  private finishCsi(final: number, sink: DecoderSink): void {
    this.state = GROUND;
    this.endParam();
    if (!this.privateMarker) sink.handleCSI(final, this.params, this.count);
  }
}

// The module's standard output and error reach `print` and `printErr` a line at a time, as before, but
// each write is decoded whole and cut into lines instead of being fed through byte by byte: the
// compiler writes hundreds of log lines, a batch at a time, while it recompiles a file.
(function () {
  const decoder = new TextDecoder();
  const ttyWrite = TTY.stream_ops.write;
  TTY.stream_ops.write = function (stream, buffer, offset, length, position) {
    const tty = stream.tty;
    if (!tty || (tty.ops !== TTY.default_tty_ops && tty.ops !== TTY.default_tty1_ops)) {
      return ttyWrite.call(this, stream, buffer, offset, length, position);
    }
    const emit = tty.ops === TTY.default_tty1_ops ? err : out;
    const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length);
    const last = bytes.lastIndexOf(10);
    if (last !== -1) {
      // A line begun by an earlier write waits in tty.output, as the byte-wise path keeps it.
      let lines = bytes.subarray(0, last);
      if (tty.output.length) {
        const joined = new Uint8Array(tty.output.length + last);
        joined.set(tty.output);
        joined.set(lines, tty.output.length);
        lines = joined;
        tty.output = [];
      }
      for (const line of decoder.decode(lines).split('\n')) emit(line);
    }
    for (let k = last + 1; k < length; ++k) tty.output.push(bytes[k]);
    return length;
  };
})();

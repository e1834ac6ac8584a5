// The module's standard output and error reach `print` and `printErr` a line at a time, as before, but
// each write is cut into lines whole instead of being fed through byte by byte: the compiler writes
// hundreds of log lines while it recompiles a file.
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
    let start = 0;
    for (let i = bytes.indexOf(10); i !== -1; i = bytes.indexOf(10, start)) {
      // A line begun by an earlier write waits in tty.output, as the byte-wise path keeps it.
      if (tty.output.length) {
        for (let k = start; k < i; ++k) tty.output.push(bytes[k]);
        emit(decoder.decode(new Uint8Array(tty.output)));
        tty.output = [];
      } else {
        emit(decoder.decode(bytes.subarray(start, i)));
      }
      start = i + 1;
    }
    for (let k = start; k < length; ++k) tty.output.push(bytes[k]);
    return length;
  };
})();

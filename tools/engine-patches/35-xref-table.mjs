// A classic cross-reference table was read entry by entry through the engine's general tokenizer,
// three tokens and three objects per entry: a 2000-page file's table of 4003 entries took 2-87 ms
// of the open. Entries are fixed 20-byte lines, so they are read straight from the bytes here. Any
// table this strict reading does not recognise (lines of another length, a comment, a stray
// token) is left to the tokenizer as before, from the same position, so damaged tables still take
// the engine's own route to recovery.

/**
 * Reads a classic cross-reference table from its first entry line on, its first subsection header
 * (`first`, `count`) already read. `read(begin, end)` answers the file's bytes [begin, end), fewer
 * at the end of the file. Answers the subsections and the position of the `trailer` keyword, or
 * null when the table is not strictly of the standard form.
 */
export function korviaScanXRefTable(read, pos, first, count) {
  const WINDOW = 64;
  const isSpace = (b) => b === 0x20 || b === 0x0a || b === 0x0d || b === 0x09 || b === 0x0c || b === 0x00;
  const isDigit = (b) => b >= 0x30 && b <= 0x39;
  let window = read(pos, pos + WINDOW);
  let windowAt = pos;
  const byteAt = (at) => {
    if (at < windowAt || at >= windowAt + window.length) {
      window = read(at, at + WINDOW);
      windowAt = at;
    }
    return at - windowAt < window.length ? window[at - windowAt] : -1;
  };
  const skipSpace = () => {
    while (isSpace(byteAt(pos))) pos++;
  };
  const number = () => {
    let value = 0;
    let digits = 0;
    while (isDigit(byteAt(pos)) && digits < 10) {
      value = value * 10 + byteAt(pos) - 0x30;
      pos++;
      digits++;
    }
    return digits > 0 ? value : null;
  };
  const digitsAt = (bytes, at, n) => {
    let value = 0;
    for (let i = at; i < at + n; i++) {
      if (!isDigit(bytes[i])) return null;
      value = value * 10 + bytes[i] - 0x30;
    }
    return value;
  };
  const subsections = [];
  for (;;) {
    if (!Number.isInteger(first) || !Number.isInteger(count) || first < 0 || count < 0) return null;
    skipSpace();
    const bytes = read(pos, pos + 20 * count);
    if (bytes.length !== 20 * count) return null;
    const entries = new Array(count);
    for (let i = 0, at = 0; i < count; i++, at += 20) {
      const offset = digitsAt(bytes, at, 10);
      const gen = digitsAt(bytes, at + 11, 5);
      const type = bytes[at + 17];
      const eol = (bytes[at + 18] << 8) | bytes[at + 19];
      if (offset === null || gen === null || bytes[at + 10] !== 0x20 || bytes[at + 16] !== 0x20) return null;
      if (eol !== 0x200d && eol !== 0x200a && eol !== 0x0d0a) return null;
      if (type === 0x6e) entries[i] = { offset, gen, uncompressed: true };
      else if (type === 0x66) entries[i] = { offset, gen, free: true };
      else return null;
    }
    subsections.push({ first, entries });
    pos += 20 * count;
    skipSpace();
    const at = pos;
    if (
      [0x74, 0x72, 0x61, 0x69, 0x6c, 0x65, 0x72].every((b, i) => byteAt(at + i) === b) &&
      (isSpace(byteAt(at + 7)) || byteAt(at + 7) === 0x3c)
    ) {
      return { subsections, trailerPos: at };
    }
    first = number();
    if (first === null || !isSpace(byteAt(pos))) return null;
    skipSpace();
    count = number();
    if (count === null || !isSpace(byteAt(pos))) return null;
  }
}

export default {
  name: "xref-table",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: "    parser.buf2 = tableState.parserBuf2;\n    let obj;\n§    while (true) {\n      if (!(\"firstEntryNum\" in tableState)",
      text: `    if (!("firstEntryNum" in tableState) && tableState.entryNum === 0) {
      const korviaTrailer = korviaReadXRefTable(this, parser);
      if (korviaTrailer) {
        return korviaTrailer;
      }
    }
`,
    },
    {
      at: "§class XRef {",
      text: `${korviaScanXRefTable.toString()}
function korviaReadXRefTable(xref, parser) {
  const stream = parser.lexer.stream;
  // The lexer has read one byte past the subsection count.
  const scanned = korviaScanXRefTable((begin, end) => stream.getByteRange(begin, end), stream.pos - 1, parser.buf1, parser.buf2);
  if (!scanned) {
    return null;
  }
  for (const subsection of scanned.subsections) {
    let first = subsection.first;
    subsection.entries.forEach((entry, i) => {
      if (i === 0 && entry.free && first === 1) {
        first = 0;
      }
      if (!xref.entries[i + first]) {
        xref.entries[i + first] = entry;
      }
    });
  }
  if (xref.entries[0] && !xref.entries[0].free) {
    throw new FormatError("Invalid XRef table: unexpected first object");
  }
  stream.pos = scanned.trailerPos;
  parser.lexer.nextChar();
  parser.refill();
  return parser.getObj();
}
`,
    },
  ],
};

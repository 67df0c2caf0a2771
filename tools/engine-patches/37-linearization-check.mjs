// Every open asks whether the file is linearized by parsing the file's first object in full. Most
// files are not, and in many the first object is the page tree's root: a 2000-page file's array of
// 2000 kids was parsed there only to be thrown away (and parsed again when the page tree is read).
// A linearization dictionary sits whole within the first 1024 bytes of a linearized file, so when
// its key does not occur there the answer is no without parsing anything. When the key occurs, the
// engine's own check decides as before.

/** Bytes after the header the key is looked for in: the whole first KiB of the file. */
export const KORVIA_LINEARIZED_WINDOW = 1024;

/** False when `head`, the file's first bytes after its header, cannot hold a linearization dictionary. */
export function korviaMayBeLinearized(head) {
  // "/Linearized"
  const key = [0x2f, 0x4c, 0x69, 0x6e, 0x65, 0x61, 0x72, 0x69, 0x7a, 0x65, 0x64];
  const last = head.length - key.length;
  outer: for (let i = 0; i <= last; i++) {
    for (let j = 0; j < key.length; j++) {
      if (head[i + j] !== key[j]) continue outer;
    }
    return true;
  }
  return false;
}

export default {
  name: "linearization-check",
  file: "pdf.worker.mjs",
  insertions: [
    {
      at: `      throw new Error("Hint array in the linearization dictionary is invalid.");
    }
§    const parser = new Parser({
      lexer: new Lexer(stream),
      xref: null
    });
    const obj1 = parser.getObj();`,
      text: `    if (!korviaMayBeLinearized(stream.peekBytes(${KORVIA_LINEARIZED_WINDOW}))) {
      return null;
    }
`,
    },
    {
      at: "§class Linearization {",
      text: `${korviaMayBeLinearized.toString()}
`,
    },
  ],
};

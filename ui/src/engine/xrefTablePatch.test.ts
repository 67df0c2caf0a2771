// The engine patch that reads classic cross-reference tables straight from their bytes.
import { describe, expect, it } from "vitest";
// @ts-ignore -- a plain module of the engine patch step
import { korviaScanXRefTable } from "../../../tools/engine-patches/35-xref-table.mjs";

type Scan = (
  read: (begin: number, end: number) => Uint8Array,
  pos: number,
  first: number,
  count: number,
) => { subsections: { first: number; entries: object[] }[]; trailerPos: number } | null;
const scan = korviaScanXRefTable as Scan;

/** Scans `text` as a file whose first subsection header ("first count") ends right before `pos`. */
function scanText(text: string, first: number, count: number) {
  const bytes = new TextEncoder().encode(text);
  return scan((begin, end) => bytes.subarray(begin, Math.min(end, bytes.length)), text.indexOf("\n"), first, count);
}

const n = (offset: number, gen = 0) => ({ offset, gen, uncompressed: true });
const f = (offset: number, gen: number) => ({ offset, gen, free: true });

describe("reading a classic cross-reference table", () => {
  it.each([
    {
      name: "one subsection with each allowed line end",
      text: "0 3\n0000000000 65535 f\r\n0000000017 00000 n \n0000000123 00002 n \rtrailer\n<< >>",
      header: [0, 3],
      expected: { subsections: [{ first: 0, entries: [f(0, 65535), n(17), n(123, 2)] }], trailerPos: 64 },
    },
    {
      name: "two subsections, the trailer right before its dictionary",
      text: "0 1\n0000000000 65535 f\r\n4 2\r\n0000000400 00000 n\r\n0000000500 00001 n\r\ntrailer<<>>",
      header: [0, 1],
      expected: {
        subsections: [
          { first: 0, entries: [f(0, 65535)] },
          { first: 4, entries: [n(400), n(500, 1)] },
        ],
        trailerPos: 69,
      },
    },
    { name: "an empty subsection", text: "5 0\ntrailer\n", header: [5, 0], expected: { subsections: [{ first: 5, entries: [] }], trailerPos: 4 } },
  ])("$name", ({ text, header, expected }) => {
    expect(text.indexOf("trailer")).toBe(expected.trailerPos);
    expect(scanText(text, header[0], header[1])).toEqual(expected);
  });

  it.each([
    { name: "19-byte lines", text: "0 2\n0000000000 65535 f\n0000000017 00000 n\ntrailer\n" },
    { name: "a line without its end", text: "0 2\n0000000000 65535 f\r\n0000000017 00000 ntrailer\n" },
    { name: "a 20-byte line ending in other bytes", text: "0 1\n0000000017 00000 nxx\ntrailer\n" },
    { name: "an entry type other than n or f", text: "0 1\n0000000017 00000 x\r\ntrailer\n" },
    { name: "a short offset", text: "0 1\n000000017 00000 n \r\ntrailer\n" },
    { name: "fewer entries than the header counts", text: "0 3\n0000000000 65535 f\r\n" },
    { name: "a comment before the trailer", text: "0 1\n0000000000 65535 f\r\n% note\ntrailer\n" },
    { name: "a negative subsection start", text: "0 1\n0000000000 65535 f\r\n-4 1\n0000000017 00000 n\r\ntrailer\n" },
    { name: "a word that only begins like trailer", text: "0 1\n0000000000 65535 f\r\ntrailers\n" },
  ])("leaves the table to the tokenizer on $name", ({ text }) => {
    expect(scanText(text, 0, Number(text.split(/\s/)[1]))).toBeNull();
  });

  it("lets a read of bytes not loaded yet fail through", () => {
    const missing = new Error("missing data");
    // Only the header has arrived; the entry after it has not.
    const read = (begin: number, end: number) => {
      if (end > 4) throw missing;
      return new TextEncoder().encode("0 1\n").subarray(begin, end);
    };
    expect(() => scan(read, 3, 0, 1)).toThrow(missing);
  });
});

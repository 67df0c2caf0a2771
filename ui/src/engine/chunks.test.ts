import { describe, expect, it } from "vitest";
import { FIRST_RANGE_BYTES, RANGE_CHUNK_SIZE, openingRanges } from "./chunks";

const C = 262144;
const MiB = 1048576;

describe("openingRanges", () => {
  it.each([
    ["an empty file", 0, { begin: 0, end: 0 }, null],
    ["a file of one byte", 1, { begin: 0, end: 1 }, null],
    ["a file of one chunk and a byte", C + 1, { begin: 0, end: C + 1 }, null],
    ["a file of exactly the first range", MiB, { begin: 0, end: MiB }, null],
    ["one byte past the first range", MiB + 1, { begin: 0, end: MiB }, { begin: MiB, end: MiB + 1 }],
    ["exactly one chunk past the first range", MiB + C, { begin: 0, end: MiB }, { begin: MiB, end: MiB + C }],
    ["five bytes into the seventh chunk", 6 * C + 5, { begin: 0, end: MiB }, { begin: 6 * C, end: 6 * C + 5 }],
  ])("%s", (_name, size, first, tail) => {
    expect(RANGE_CHUNK_SIZE).toBe(C);
    expect(FIRST_RANGE_BYTES).toBe(MiB);
    expect(openingRanges(size)).toEqual({ first, tail });
  });
});

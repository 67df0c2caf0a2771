import { describe, expect, it } from "vitest";
import { RANGE_CHUNK_SIZE, tailRange } from "./chunks";

const C = 262144;

describe("tailRange", () => {
  it.each([
    ["an empty file", 0, null],
    ["a file of one byte", 1, null],
    ["a file of exactly one chunk", C, null],
    ["one byte into the second chunk", C + 1, { begin: C, end: C + 1 }],
    ["exactly two chunks", 2 * C, { begin: C, end: 2 * C }],
    ["five bytes into the third chunk", 2 * C + 5, { begin: 2 * C, end: 2 * C + 5 }],
  ])("%s", (_name, size, expected) => {
    expect(RANGE_CHUNK_SIZE).toBe(C);
    expect(tailRange(size)).toEqual(expected);
  });
});

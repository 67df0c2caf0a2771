import { describe, expect, it } from "vitest";
import { breakLines } from "./lineBreaking";

const tens = (text: string) => Array.from(text, () => 10);
const everyUnit = (text: string) => Array.from(text, () => 1);

describe("line breaking", () => {
  it.each([
    ["two words that do not fit together", "aaa bbb", 35, [[0, 3, 30], [4, 7, 30]]],
    ["spaces between words count when they fit exactly", "aa  bb", 60, [[0, 6, 60]]],
    ["trailing spaces are never part of a line", "aaa    ", 30, [[0, 3, 30]]],
    ["leading spaces stay on the first line", "  ab", 100, [[0, 4, 40]]],
    ["a long word is cut between clusters", "abcdefgh", 35, [[0, 3, 30], [3, 6, 30], [6, 8, 20]]],
    ["a long word after an open line starts its own", "a bcdefgh", 35, [[0, 1, 10], [2, 5, 30], [5, 8, 30], [8, 9, 10]]],
    ["an empty paragraph is one empty line", "", 35, [[0, 0, 0]]],
    ["a box narrower than one unit still takes one cluster per line", "abc", 5, [[0, 1, 10], [1, 2, 10], [2, 3, 10]]],
  ] as const)("%s", (_name, text, width, expected) => {
    const lines = breakLines(text, tens(text), everyUnit(text), width);
    expect(lines.map((l) => [l.start, l.end, l.width])).toEqual(expected);
  });

  it("never cuts inside a ligature or between a letter and its mark", () => {
    // Units 0-1 form one ligature glyph, unit 3 is a mark on unit 2.
    const text = "fie\u0301y";
    const lines = breakLines(text, [20, 0, 10, 0, 10], [1, 0, 1, 0, 1], 15);
    expect(lines.map((l) => [l.start, l.end])).toEqual([[0, 2], [2, 4], [4, 5]]);
  });
});

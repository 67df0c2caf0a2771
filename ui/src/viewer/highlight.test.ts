import { describe, expect, test } from "vitest";
import { type HighlightRun, highlightRanges } from "./highlight";

// Page text "Hello World\nsecond line\n" from runs in extraction order, the second line first,
// as right-to-left reordering or column layouts can give.
const RUNS: HighlightRun[] = [
  { str: "second", start: 12 },
  { str: "line", start: 19 },
  { str: "Hello", start: 0 },
  { str: "", start: 5 },
  { str: "World", start: 6 },
];
// Element texts carry the space that follows a run.
const LENGTHS = [7, 4, 6, 0, 5];

function ranges(matches: { start: number; end: number }[]) {
  return Object.fromEntries(highlightRanges(RUNS, matches, (i) => LENGTHS[i]));
}

describe("highlightRanges", () => {
  test.each([
    ["a match inside one run", [{ start: 1, end: 4 }], { 2: [{ from: 1, to: 4, match: 0 }] }],
    [
      "a match over the joining space covers the space",
      [{ start: 0, end: 11 }],
      { 2: [{ from: 0, to: 6, match: 0 }], 4: [{ from: 0, to: 5, match: 0 }] },
    ],
    [
      "a match across a line break",
      [{ start: 6, end: 18 }],
      { 4: [{ from: 0, to: 5, match: 0 }], 0: [{ from: 0, to: 6, match: 0 }] },
    ],
    [
      "several matches in one element, in order of their start",
      [
        { start: 19, end: 20 },
        { start: 21, end: 23 },
      ],
      {
        1: [
          { from: 0, to: 1, match: 0 },
          { from: 2, to: 4, match: 1 },
        ],
      },
    ],
    [
      "a range beginning before the end of the previous one is skipped",
      [
        { start: 12, end: 15 },
        { start: 14, end: 16 },
        { start: 15, end: 17 },
      ],
      {
        0: [
          { from: 0, to: 3, match: 0 },
          { from: 3, to: 5, match: 2 },
        ],
      },
    ],
    ["a match over the line feed only touches nothing", [{ start: 11, end: 12 }], {}],
    ["a match past the end touches nothing", [{ start: 40, end: 45 }], {}],
  ])("%s", (_name, matches, expected) => {
    expect(ranges(matches)).toEqual(expected);
  });

  test("without element lengths the run strings are used", () => {
    const result = highlightRanges(RUNS, [{ start: 0, end: 11 }]);
    expect(Object.fromEntries(result)).toEqual({
      2: [{ from: 0, to: 5, match: 0 }],
      4: [{ from: 0, to: 5, match: 0 }],
    });
  });

  test("many runs: every match finds its run", () => {
    const runs = Array.from({ length: 500 }, (_, i) => ({ str: "abcd", start: i * 5 }));
    const matches = runs.map((r) => ({ start: r.start + 1, end: r.start + 3 }));
    const result = highlightRanges(runs, matches);
    expect(result.size).toBe(500);
    expect(result.get(377)).toEqual([{ from: 1, to: 3, match: 377 }]);
  });
});

import { describe, expect, test } from "vitest";
import { textBaselines } from "./baselines";
import { charPositions } from "./charPositions";
import type { RawTextItem } from "./textItems";

function item(x: number, y: number, width: number, transform?: number[], extra: Partial<RawTextItem> = {}): RawTextItem {
  return { str: "ab", width, height: 10, transform: transform ?? [10, 0, 0, 10, x, y], hasEOL: false, ...extra };
}

describe("text baselines", () => {
  test.each([
    {
      name: "neighbours on one baseline merge, sorted by y then x",
      items: [item(50, 100, 20), item(0, 100, 40), item(0, 50, 10)],
      expected: [
        { y: 50, x0: 0, x1: 10 },
        { y: 100, x0: 0, x1: 70 },
      ],
    },
    {
      name: "a gap wider than the size starts a new stretch",
      items: [item(0, 100, 10), item(21, 100, 10)],
      expected: [
        { y: 100, x0: 0, x1: 10 },
        { y: 100, x0: 21, x1: 31 },
      ],
    },
    {
      name: "y within half a point merges",
      items: [item(0, 100, 10), item(12, 100.4, 10)],
      expected: [{ y: 100, x0: 0, x1: 22 }],
    },
    {
      name: "rotated, skewed, mirrored and empty items are left out",
      items: [item(0, 10, 10, [0, 10, -10, 0, 0, 10]), item(0, 20, 10, [10, 0, 3, 10, 0, 20]), item(0, 30, 10, [-10, 0, 0, 10, 0, 30]), item(0, 40, 0)],
      expected: [],
    },
  ])("$name", ({ items, expected }) => {
    expect(textBaselines(items)).toEqual(expected);
  });
});

describe("character positions", () => {
  const boxes = [0, 0.5, 0.5, 1];
  test.each([
    { name: "upright item with a pair per character", it: item(100, 0, 20, undefined, { charBoxes: boxes }), run: "ab", expected: [100, 110, 110, 120] },
    { name: "run string replaced (ActualText)", it: item(100, 0, 20, undefined, { charBoxes: boxes }), run: "xyz", expected: null },
    { name: "no boxes from the engine", it: item(100, 0, 20), run: "ab", expected: null },
    { name: "wrong count", it: item(100, 0, 20, undefined, { charBoxes: [0, 1] }), run: "ab", expected: null },
    { name: "rotated item", it: item(100, 0, 20, [0, 10, -10, 0, 100, 0], { charBoxes: boxes }), run: "ab", expected: null },
  ])("$name", ({ it, run, expected }) => {
    expect(charPositions(it, run)).toEqual(expected);
  });
});

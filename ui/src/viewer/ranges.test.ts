import { describe, expect, test } from "vitest";
import { computeLayout } from "./layout";
import { computeRanges, currentPageIn, pageAtY, pagesLeaving } from "./ranges";

// Ten pages 300 px high at zoom 0.5625 (400 pt): tops 24, 340, 656, ... (316 apart).
const layout = computeLayout(Array.from({ length: 10 }, () => ({ width: 400, height: 400 })), 0.5625, 800);

describe("page at a content y", () => {
  test.each([
    [0, 0],
    [324, 0], // bottom edge of page 1 counts as page 1
    [325, 1], // the gap belongs to the next page
    [339, 1],
    [340 + 300, 1],
    [99999, 9], // below everything: the last page
  ])("y %s is on page index %s", (y, index) => expect(pageAtY(layout, y)).toBe(index));

  test("no pages gives -1", () => expect(pageAtY(computeLayout([], 1, 100), 5)).toBe(-1));
});

describe("ranges", () => {
  test("visible and mounted ranges of a viewport in the middle", () => {
    // viewport 600 px high at 1000: sees 1000..1600
    const ranges = computeRanges(layout, 1000, 600)!;
    expect(ranges.visible).toEqual({ first: 3, last: 4 }); // page 4 top 972, page 5 top 1288, page 6 top 1604 > 1600
    expect(ranges.mounted).toEqual({ first: 1, last: 6 }); // band 400..2200
    expect(ranges.current).toBe(4); // index 3 shows 272 px, index 4 all 300
  });

  test("the current page is the one with the largest visible height", () => {
    // viewport 1000..1400: page index 3 shows 1000..1272 (272), index 4 shows 1288..1400 (112)
    expect(computeRanges(layout, 1000, 400)!.current).toBe(3);
    // viewport 1100..1500: index 3 shows 172, index 4 shows 212
    expect(computeRanges(layout, 1100, 400)!.current).toBe(4);
  });

  test("two pages equally visible: the earlier one wins, and a later one needs more than 1 px", () => {
    // index 0 spans 24..324, index 1 spans 340..640. Viewport 174..490: 150 px of each.
    expect(currentPageIn(layout, { first: 0, last: 1 }, 174, 490)).toBe(0);
    // 1 px more of page 2 is still not enough
    expect(currentPageIn(layout, { first: 0, last: 1 }, 174, 491)).toBe(0);
    expect(currentPageIn(layout, { first: 0, last: 1 }, 174, 492)).toBe(1);
  });

  test("mounted range at the top reaches one screen below", () => {
    const ranges = computeRanges(layout, 0, 600)!;
    expect(ranges.visible).toEqual({ first: 0, last: 1 });
    expect(ranges.mounted).toEqual({ first: 0, last: 3 }); // band -600..1200
  });

  test("no pages: no ranges", () => expect(computeRanges(computeLayout([], 1, 100), 0, 100)).toBeNull());
});

describe("pages leaving a range", () => {
  test.each([
    ["the same range", [3, 7], [3, 7], 0],
    ["moved down by two", [3, 7], [5, 9], 2],
    ["moved up by one", [3, 7], [2, 6], 1],
    ["jumped far away", [3, 7], [100, 104], 5],
    ["grew on both sides", [3, 7], [1, 9], 0],
    ["shrank to its middle", [3, 7], [5, 5], 4],
    ["from nothing", [0, -1], [0, 4], 0],
    ["to nothing", [3, 7], [0, -1], 5],
  ])("%s", (_name, [a, b], [c, d], leaving) => {
    expect(pagesLeaving({ first: a, last: b }, { first: c, last: d })).toBe(leaving);
  });
});

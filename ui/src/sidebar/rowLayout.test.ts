import { describe, expect, test } from "vitest";
import {
  computeRowLayout,
  fitThumbnail,
  gapAtContentY,
  insertionBarTop,
  rowsInBand,
  scrollToShowRow,
  thumbnailWidth,
  type RowBox,
} from "./rowLayout";

const LETTER = { width: 612, height: 792 };
const LANDSCAPE = { width: 792, height: 612 };

describe("thumbnail sizes", () => {
  test.each([
    [208, 152],
    [150, 94],
    [100, 60],
    [440, 384],
  ])("sidebar width %i gives thumbnail width %i", (sidebar, thumb) => {
    expect(thumbnailWidth(sidebar)).toBe(thumb);
  });

  test.each([
    ["portrait letter", LETTER, 152, { width: 152, height: 197 }],
    ["landscape letter", LANDSCAPE, 152, { width: 152, height: 117 }],
    ["square", { width: 100, height: 100 }, 152, { width: 152, height: 152 }],
    ["a 1 × 10 point strip is capped at 1.3 × width", { width: 1, height: 10 }, 152, { width: 20, height: 198 }],
    ["exactly 1.3 is not capped", { width: 10, height: 13 }, 100, { width: 100, height: 130 }],
    ["a zero-sized page counts as square", { width: 0, height: 0 }, 100, { width: 100, height: 100 }],
  ])("%s", (_name, size, width, expected) => {
    expect(fitThumbnail(size, width)).toEqual(expected);
  });
});

describe("computeRowLayout", () => {
  test("stacks rows with 4 px above, 10 px above each thumbnail, 22 px label and 8 px after", () => {
    const layout = computeRowLayout([LETTER, LANDSCAPE, LETTER], 208);
    expect(layout.thumbWidth).toBe(152);
    expect(layout.rows).toEqual([
      { top: 14, width: 152, height: 197 },
      { top: 14 + 197 + 22 + 10, width: 152, height: 117 },
      { top: 243 + 117 + 22 + 10, width: 152, height: 197 },
    ]);
    expect(layout.totalHeight).toBe(392 + 197 + 22 + 8);
  });

  test("an empty list is only the outer spaces", () => {
    expect(computeRowLayout([], 208)).toEqual({ rows: [], thumbWidth: 152, totalHeight: 12 });
  });
});

// 100 rows, each 100 px tall with a 100 px thumbnail: row i's thumbnail top is 14 + 132 i.
const uniform: readonly RowBox[] = computeRowLayout(
  Array.from({ length: 100 }, () => ({ width: 100, height: 100 })),
  156,
).rows;

describe("rowsInBand", () => {
  test.each([
    ["at the top", 0, 500, { start: 0, end: 9 }],
    // band 400..2000: row 2's label ends at 14 + 264 + 122 = 400, row 3's top 410 is inside.
    ["scrolled to 1000", 1000, 400, { start: 2, end: 16 }],
    ["scrolled to the end: band from 12212", 13212 - 400, 400, { start: 92, end: 100 }],
  ])("%s", (_name, scrollTop, height, expected) => {
    expect(rowsInBand(uniform, scrollTop, height)).toEqual(expected);
  });

  test("no rows gives an empty range", () => {
    expect(rowsInBand([], 0, 500)).toEqual({ start: 0, end: 0 });
  });
});

describe("gapAtContentY", () => {
  // Centres: row 0 at 64, row 1 at 196, row 2 at 328.
  const rows = uniform.slice(0, 3);
  test.each([
    [0, 0],
    [63, 0],
    [64, 0],
    [65, 1],
    [196, 1],
    [197, 2],
    [328, 2],
    [329, 3],
    [5000, 3],
    [-50, 0],
  ])("y %i falls into gap %i", (y, gap) => {
    expect(gapAtContentY(rows, y)).toBe(gap);
  });

  test("an empty list has the one gap 0", () => {
    expect(gapAtContentY([], 40)).toBe(0);
  });
});

describe("insertionBarTop", () => {
  const rows = uniform.slice(0, 3);
  test.each([
    [0, 14 - 7],
    [1, 146 - 7],
    [2, 278 - 7],
    [3, 278 + 100 + 22 - 1],
  ])("gap %i puts the bar at %i", (gap, top) => {
    expect(insertionBarTop(rows, gap)).toBe(top);
  });
});

describe("scrollToShowRow", () => {
  const row = uniform[5]; // thumbnail 674..774, label to 796; shown from 664
  test.each([
    ["already visible", 600, 400, 600],
    ["above the view: scroll up to 10 px above the thumbnail", 700, 400, 664],
    ["below the view: scroll down until its label shows", 100, 400, 396],
    ["a view shorter than the row shows its top", 700, 50, 664],
  ])("%s", (_name, scrollTop, height, expected) => {
    expect(scrollToShowRow(row, scrollTop, height)).toBe(expected);
  });
});

import { describe, expect, test } from "vitest";
import { computeLayout, pageLeft } from "./layout";

describe("layout", () => {
  test("a letter page at actual size is 816 x 1056 CSS pixels", () => {
    const layout = computeLayout([{ width: 612, height: 792 }], 1, 1000);
    expect(layout.widths).toEqual([816]);
    expect(layout.heights).toEqual([1056]);
    expect(layout.cssScale).toBeCloseTo(4 / 3, 12);
  });

  test("pages stack with 24 px above, 16 px gaps and 24 px below", () => {
    const layout = computeLayout(
      [
        { width: 300, height: 300 },
        { width: 150, height: 75 },
        { width: 600, height: 450 },
      ],
      0.75,
      200,
    );
    expect(layout.heights).toEqual([300, 75, 450]);
    expect(layout.tops).toEqual([24, 24 + 300 + 16, 24 + 300 + 16 + 75 + 16]);
    expect(layout.contentHeight).toBe(layout.tops[2] + 450 + 24);
    // widest page 600 + 56 beats the 200 px viewport
    expect(layout.contentWidth).toBe(656);
    expect(pageLeft(layout, 0)).toBe(178);
    expect(pageLeft(layout, 1)).toBe(253);
  });

  test("sizes are floored and the content is at least the viewport wide", () => {
    const layout = computeLayout([{ width: 100.9, height: 100.9 }], 1, 1000);
    expect(layout.widths).toEqual([134]);
    expect(layout.contentWidth).toBe(1000);
    expect(pageLeft(layout, 0)).toBe(433);
  });

  test("no pages: empty content", () => {
    const layout = computeLayout([], 1, 640);
    expect(layout.contentHeight).toBe(0);
    expect(layout.contentWidth).toBe(640);
  });
});

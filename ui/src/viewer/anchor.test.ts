import { describe, expect, test } from "vitest";
import { anchorAt, entryAnchorAfterEdit, scrollForAnchor } from "./anchor";
import { computeLayout } from "./layout";

describe("entry anchor after an edit", () => {
  const old = ["a", "b", "c", "d", "e"];
  test.each([
    ["current survives", ["a", "c", "d"], "c", 2, { index: 1, same: true }],
    ["current deleted: the next survivor", ["a", "b", "e"], "c", 2, { index: 2, same: false }],
    ["current and later deleted: the survivor before", ["a", "b"], "d", 3, { index: 1, same: false }],
    ["nothing old survives: same index clamped", ["x", "y"], "d", 3, { index: 1, same: false }],
    ["no current entry: same index", ["a", "b", "c"], null, 1, { index: 1, same: false }],
    ["moved current entry follows it", ["c", "a", "b", "d", "e"], "c", 2, { index: 0, same: true }],
  ] as const)("%s", (_name, next, current, index, expected) => {
    expect(entryAnchorAfterEdit(old, next, current, index)).toEqual(expected);
  });

  test("an empty list has no anchor", () => {
    expect(entryAnchorAfterEdit(old, [], "a", 0)).toBeNull();
  });
});

describe("anchor round trip", () => {
  const sizes = [
    { width: 612, height: 792 },
    { width: 300, height: 400 },
  ];
  test("a point keeps its place on screen across a zoom change", () => {
    const before = computeLayout(sizes, 1, 900);
    const anchor = anchorAt(before, { left: 0, top: 1300 }, 450, 100)!;
    expect(anchor.page).toBe(1);
    const after = computeLayout(sizes, 2, 900);
    const scroll = scrollForAnchor(after, anchor)!;
    const again = anchorAt(after, scroll, 450, 100)!;
    expect(again.page).toBe(1);
    expect(again.fx).toBeCloseTo(anchor.fx, 10);
    expect(again.fy).toBeCloseTo(anchor.fy, 10);
  });
  test("no pages: nothing to anchor", () => {
    const empty = computeLayout([], 1, 900);
    expect(anchorAt(empty, { left: 0, top: 0 }, 0, 0)).toBeNull();
  });
});

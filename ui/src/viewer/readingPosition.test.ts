import { describe, expect, test } from "vitest";
import { computeLayout } from "./layout";
import { parsePosition, positionOf, restoredScrollTop } from "./readingPosition";

describe("stored positions", () => {
  test.each([
    [{ page: 3, offset: 0.2, zoomMode: "fit-page", scale: 1.5 }, { page: 3, offset: 0.2, zoomMode: "fit-page", scale: 1.5 }],
    [{ page: 3, zoomMode: "auto", scale: 1 }, { page: 3, offset: 0, zoomMode: "auto", scale: 1 }],
    [{ page: 2, offset: 0, zoomMode: "custom", scale: 2, updatedAt: 5 }, { page: 2, offset: 0, zoomMode: "custom", scale: 2, updatedAt: 5 }],
    [{ page: 1, offset: 0, zoomMode: "zoomy", scale: 1 }, null],
    [{ page: 1, offset: 0, zoomMode: "auto", scale: 0 }, null],
    [{ page: "1", zoomMode: "auto", scale: 1 }, null],
    [null, null],
    ["x", null],
  ])("%j reads as %j", (value, expected) => expect(parsePosition(value)).toEqual(expected));
});

describe("position of a view", () => {
  const layout = computeLayout([{ width: 612, height: 792 }, { width: 612, height: 792 }], 1, 900);
  test("offset is the viewport top below the page top as a fraction, clamped to -1..1", () => {
    expect(positionOf(layout, 1, 1096 + 528, "custom")).toEqual({ page: 2, offset: 0.5, zoomMode: "custom", scale: 1 });
    expect(positionOf(layout, 0, 24 - 5000, "auto").offset).toBe(-1);
    expect(positionOf(layout, 0, 24 + 5000, "auto").offset).toBe(1);
  });
  test("restoring: page 1 never above 0, other pages exactly, bad pages not at all", () => {
    const at = (page: number, offset: number) =>
      restoredScrollTop(layout, { page, offset, zoomMode: "auto", scale: 1 });
    expect(at(1, -0.3)).toBe(0);
    expect(at(1, 0.5)).toBe(24 + 528);
    expect(at(2, -0.1)).toBeCloseTo(1096 - 105.6, 6);
    expect(at(3, 0)).toBeNull();
    expect(at(1.5, 0)).toBeNull();
    expect(restoredScrollTop(layout, null)).toBeNull();
  });
});

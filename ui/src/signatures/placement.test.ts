import { describe, expect, it } from "vitest";
import type { Matrix, Rect } from "../markup/types";
import { placedSignature, placementRect, typedBaselineOffset } from "./placement";

const ink = { type: "ink" as const, strokes: [[{ x: 1, y: 1 }]], strokeWidth: 2.5, w: 100, h: 40, color: "#1d3f9a" };
const picture = { type: "image" as const, png: new Uint8Array([137]), w: 400, h: 100 };
const typed = { type: "text" as const, text: "Ann", font: "Caveat" as const, color: "#000000" };

// Letter pages (612 × 792 points as displayed): upright; UserUnit 2 (a 306 × 396 box); turned 90°.
const upright = { view: [1, 0, 0, -1, 0, 792] as Matrix, width: 612, height: 792 };
const unitTwo = { view: [2, 0, 0, -2, 0, 792] as Matrix, width: 612, height: 792 };
const turned = { view: [0, 1, 1, 0, 0, 0] as Matrix, width: 792, height: 612 };
const tiny = { view: [1, 0, 0, -1, 0, 100] as Matrix, width: 100, height: 100 };

function expectRect(got: Rect, want: Rect) {
  for (const key of ["x", "y", "w", "h"] as const) expect(got[key]).toBeCloseTo(want[key], 9);
}

describe("where a signature goes", () => {
  // Pointer at (300, 400) in view units. 100 × 40 fits 144 × 72 by 1.44: 144 × 57.6.
  it.each([
    ["drawn art grows to 144 wide, centred across, bottom on the pointer", { width: 100, height: 40 }, upright, { x: 228, y: 392, w: 144, h: 57.6 }],
    ["UserUnit 2 halves the user-space box", { width: 100, height: 40 }, unitTwo, { x: 114, y: 196, w: 72, h: 28.8 }],
    ["a turned page swaps the user-space sides", { width: 100, height: 40 }, turned, { x: 342.4, y: 228, w: 57.6, h: 144 }],
    ["a wide picture (300 × 75) shrinks to 144 × 36", { width: 300, height: 75 }, upright, { x: 228, y: 392, w: 144, h: 36 }],
  ])("%s", (_name, size, page, rect) => {
    expectRect(placementRect(size, { x: 300, y: 400 }, page), rect);
  });

  it("a small page limits the box to 90 % of it", () => {
    // min(1.44, 1.8, 0.9 × 100 / 100, 0.9 × 100 / 40) = 0.9: 90 × 36 centred on (50, 50).
    expectRect(placementRect({ width: 100, height: 40 }, { x: 50, y: 50 }, tiny), { x: 5, y: 50, w: 90, h: 36 });
  });

  it("typed art puts its baseline on the pointer and scales its text, not its padding", () => {
    // 288 × 62 fits by 0.5: the text part (284 × 58) becomes 142 × 29, padded 146 × 33; font size
    // (33 − 4) / 1.35 = 21.48…; with a baseline ratio of 1.1 the baseline is 2 + 0.25 × 21.48… =
    // 7.370… above the bottom, the bottom that far below the pointer.
    const size = (33 - 4) / 1.35;
    expect(typedBaselineOffset(1.1, 33)).toBeCloseTo(2 + 0.25 * size, 9);
    const rect = placementRect({ width: 288, height: 62 }, { x: 300, y: 400 }, upright, (h) => typedBaselineOffset(1.1, h), 4);
    expectRect(rect, { x: 227, y: 792 - 400 - (2 + 0.25 * size), w: 146, h: 33 });
  });
});

describe("the placed item", () => {
  it.each([
    ["drawn art", ink, upright, 0, undefined, "#1d3f9a"],
    ["drawn art on a turned page", ink, turned, 90, 90, "#1d3f9a"],
    ["a picture, in black", picture, upright, 0, undefined, "#000000"],
  ] as const)("%s is locked and turned with the view", (_name, art, page, rotation, itemRotation, color) => {
    const item = placedSignature(art, { x: 300, y: 400 }, page, rotation, "m7");
    expect(item).toMatchObject({ id: "m7", kind: "signature", color, lock: true, opacity: 1, art });
    expect(item?.rotation).toBe(itemRotation);
  });

  it("typed art is not placed before its fonts are loaded", () => {
    expect(placedSignature(typed, { x: 300, y: 400 }, upright, 0, "m8")).toBeNull();
  });
});

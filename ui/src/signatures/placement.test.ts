import { describe, expect, it } from "vitest";
import type { Matrix, Rect, SignatureItem } from "../markup/types";
import { placementRect, placeSignature, snapMovedSignature, snapToBaseline, typedBaselineOffset } from "./placement";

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
    const item = placeSignature(art, { x: 300, y: 400 }, page, rotation, "m7")?.item;
    expect(item).toMatchObject({ id: "m7", kind: "signature", color, lock: true, opacity: 1, art });
    expect(item?.rotation).toBe(itemRotation);
  });

  it("typed art is not placed before its fonts are loaded", () => {
    expect(placeSignature(typed, { x: 300, y: 400 }, upright, 0, "m8")).toBeNull();
  });
});

// A text line from x 72 to 310 with its baseline at y 700 (user space), as on a letter page.
const line = { y: 700, x0: 72, x1: 310 };

describe("snapping onto a text baseline", () => {
  // The box 144 wide from x 100; its own baseline `offset` above its bottom at y 500.
  const box = { x: 100, y: 500, w: 144, h: 57.6 };
  it.each([
    ["a line 6 above pulls the box up", 0, [{ y: 506, x0: 50, x1: 200 }], 506],
    ["a line 6 below pulls it down", 0, [{ y: 494, x0: 50, x1: 200 }], 494],
    ["exactly 8 away still pulls", 0, [{ y: 508, x0: 50, x1: 200 }], 508],
    ["8.5 away does not", 0, [{ y: 508.5, x0: 50, x1: 200 }], 500],
    ["the nearer of two lines wins", 0, [{ y: 495, x0: 50, x1: 200 }, { y: 503, x0: 50, x1: 200 }], 503],
    ["a line ending where the box starts is not under it", 0, [{ y: 503, x0: 20, x1: 100 }], 500],
    ["a line starting where the box ends is not under it", 0, [{ y: 503, x0: 244, x1: 400 }], 500],
    ["a line crossing only the box's right end counts", 0, [{ y: 503, x0: 243, x1: 400 }], 503],
    ["the box's baseline, not its bottom, lands on the line", 7, [{ y: 510, x0: 50, x1: 200 }], 503],
  ])("%s", (_name, offset, baselines, bottom) => {
    const snapped = snapToBaseline(box, offset, baselines);
    expect(snapped.rect).toEqual({ ...box, y: bottom });
    expect(snapped.baseline).toEqual(bottom === 500 ? null : baselines.find((b) => b.y === bottom + offset));
  });

  // Drawn art 100 × 40 placed at 144 × 57.6; the pointer's user-space y is 792 − view y.
  it.each([
    ["3 below the line snaps onto it", upright, 0, { x: 300, y: 95 }, 700, line],
    ["12 above the line stays at the pointer", upright, 0, { x: 300, y: 80 }, 712, null],
    ["beside the line's end stays at the pointer", upright, 0, { x: 400, y: 95 }, 697, null],
  ] as const)("placing drawn art %s", (_name, page, rotation, pointer, bottom, baseline) => {
    const placement = placeSignature(ink, pointer, page, rotation, "m9", undefined, [line]);
    expect(placement?.item.rect.y).toBeCloseTo(bottom, 9);
    expect(placement?.item.rect.x).toBeCloseTo(pointer.x - 72, 9);
    expect(placement?.baseline ?? null).toEqual(baseline);
  });

  it("a turned page never snaps", () => {
    // View (300, 95) on the turned page is user (95, 300) − the box 57.6 × 144 left of it across.
    const placement = placeSignature(ink, { x: 300, y: 95 }, turned, 90, "m9", undefined, [{ y: 300, x0: 0, x1: 600 }]);
    expectRect(placement!.item.rect, { x: 95 - 57.6, y: 228, w: 57.6, h: 144 });
    expect(placement?.baseline).toBeNull();
  });
});

describe("a moved signature", () => {
  const placed: SignatureItem = { id: "m1", kind: "signature", color: "#000000", opacity: 1, rect: { x: 100, y: 695, w: 144, h: 57.6 }, art: ink, lock: true };
  it.each([
    ["upright, snaps onto the line 5 above", placed, 700],
    ["turned with its page, stays where it was dropped", { ...placed, rotation: 90 as const }, 695],
    ["typed, stays put while its fonts say nothing of its baseline", { ...placed, art: typed }, 695],
  ])("%s", (_name, item, bottom) => {
    expect(snapMovedSignature(item, [line]).rect.y).toBe(bottom);
  });
});

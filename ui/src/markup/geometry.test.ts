import { describe, expect, test } from "vitest";
import { boxFrame, rectFromOrigin } from "./boxFrame";
import { boundingBox, fitItem, translateItem } from "./geometry";
import { applyMatrix, invertMatrix, mapRect, multiplyMatrix } from "./matrix";
import type { MarkupItem, Matrix } from "./types";

const common = { id: "m1", color: "#000000", opacity: 1 };
const line: MarkupItem = { ...common, kind: "line", from: { x: 10, y: 10 }, to: { x: 10, y: 50 }, strokeWidth: 2, arrow: false };
const highlight: MarkupItem = { ...common, kind: "highlight", quads: [[10, 30, 50, 30, 10, 20, 50, 20], [5, 18, 40, 18, 5, 8, 40, 8]] };
const note: MarkupItem = { ...common, kind: "note", at: { x: 100, y: 200 }, text: "" };
const ink: MarkupItem = { ...common, kind: "ink", strokes: [[{ x: 0, y: 0 }, { x: 4, y: 2 }], [{ x: 2, y: 8 }]], strokeWidth: 1 };
const square: MarkupItem = { ...common, kind: "square", rect: { x: 1, y: 2, w: 3, h: 4 }, strokeWidth: 1, fill: null };

describe("bounding box", () => {
  test.each([
    { item: highlight, box: { x: 5, y: 8, w: 45, h: 22 } },
    { item: note, box: { x: 100, y: 180, w: 20, h: 20 } },
    { item: line, box: { x: 10, y: 10, w: 0, h: 40 } },
    { item: ink, box: { x: 0, y: 0, w: 4, h: 8 } },
    { item: square, box: { x: 1, y: 2, w: 3, h: 4 } },
    { item: { ...ink, strokes: [] }, box: { x: 0, y: 0, w: 0, h: 0 } },
  ])("$item.kind", ({ item, box }) => {
    expect(boundingBox(item)).toEqual(box);
  });
});

describe("translate and fit", () => {
  test("translation moves every point and keeps the item when the delta is zero", () => {
    expect(translateItem(note, 0, 0)).toBe(note);
    expect(translateItem(ink, 1, -1)).toMatchObject({ strokes: [[{ x: 1, y: -1 }, { x: 5, y: 1 }], [{ x: 3, y: 7 }]] });
    expect(translateItem(square, 2, 3)).toMatchObject({ rect: { x: 3, y: 5, w: 3, h: 4 } });
  });

  test("fitting a zero-wide line to a wider box moves x without dividing by zero", () => {
    expect(fitItem(line, { x: 20, y: 0, w: 30, h: 80 })).toMatchObject({ from: { x: 20, y: 0 }, to: { x: 20, y: 80 } });
  });

  test("fitting scales quads per axis; the same box gives the same item; negative sizes become 0", () => {
    const fitted = fitItem(highlight, { x: 5, y: 8, w: 90, h: 11 });
    expect(fitted).toMatchObject({ quads: [[15, 19, 95, 19, 15, 14, 95, 14], [5, 13, 75, 13, 5, 8, 75, 8]] });
    expect(fitItem(highlight, { x: 5, y: 8, w: 45, h: 22 })).toBe(highlight);
    expect(fitItem(square, { x: 0, y: 0, w: -5, h: 10 })).toMatchObject({ rect: { x: 0, y: 0, w: 0, h: 10 } });
  });

  test("a note takes the top-left corner of the box; stroke widths are not scaled", () => {
    expect(fitItem(note, { x: 0, y: 0, w: 40, h: 40 })).toMatchObject({ at: { x: 0, y: 20 } });
    expect(fitItem(ink, { x: 0, y: 0, w: 8, h: 16 })).toMatchObject({ strokeWidth: 1, strokes: [[{ x: 0, y: 0 }, { x: 8, y: 4 }], [{ x: 4, y: 16 }]] });
  });
});

describe("matrices and box frames", () => {
  const m: Matrix = [0, 2, 2, 0, 10, 20];

  test("inverse and product undo each other", () => {
    const p = { x: 3, y: -7 };
    expect(applyMatrix(invertMatrix(m), applyMatrix(m, p))).toEqual(p);
    expect(multiplyMatrix(m, invertMatrix(m))).toEqual([1, 0, 0, 1, 0, 0]);
    expect(mapRect(m, { x: 0, y: 0, w: 1, h: 3 })).toEqual({ x: 10, y: 20, w: 6, h: 2 });
  });

  test.each([
    { rotation: 0, W: 100, H: 20, toUser: [1, 0, 0, -1, 10, 40] },
    { rotation: 90, W: 20, H: 100, toUser: [0, 1, 1, 0, 10, 20] },
    { rotation: 180, W: 100, H: 20, toUser: [-1, 0, 0, 1, 110, 20] },
    { rotation: 270, W: 20, H: 100, toUser: [0, -1, -1, 0, 110, 40] },
    { rotation: 450, W: 20, H: 100, toUser: [0, 1, 1, 0, 10, 20] },
  ])("frame of a 100 × 20 box turned $rotation", ({ rotation, W, H, toUser }) => {
    const rect = { x: 10, y: 20, w: 100, h: 20 };
    const frame = boxFrame(rect, rotation);
    expect(frame).toMatchObject({ W, H, toUser });
    // The four content corners land exactly on the rect, and the inverse finds the rect again.
    const origin = applyMatrix(frame.toUser, { x: 0, y: 0 });
    expect(rectFromOrigin(origin, W, H, rotation)).toEqual(rect);
  });
});

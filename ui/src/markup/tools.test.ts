import { describe, expect, test } from "vitest";
import { dragEnd, inkStroke, newTextBoxView, simplifyPolyline } from "./drawing";
import { handlesOf, moveItem, resizeBox, resizeItem, scaleBoxFromCorner } from "./editing";
import { mergeIntervals, quadsFromRects } from "./textQuads";
import type { MarkupItem, Matrix } from "./types";

describe("text markup quads", () => {
  test.each([
    {
      name: "two words on one line separated by a space join",
      rects: [{ x: 10, y: 100, w: 30, h: 12 }, { x: 43, y: 100.5, w: 20, h: 11 }],
      quads: [[10, 112, 63, 112, 10, 100, 63, 100]],
    },
    {
      name: "two columns far apart stay two quads",
      rects: [{ x: 300, y: 100, w: 50, h: 12 }, { x: 10, y: 100, w: 50, h: 12 }],
      quads: [[10, 112, 60, 112, 10, 100, 60, 100], [300, 112, 350, 112, 300, 100, 350, 100]],
    },
    {
      name: "lines come top first; thin or flat rectangles are dropped; rounding to 2 decimals",
      rects: [
        { x: 10, y: 80, w: 30.333, h: 12 },
        { x: 10, y: 100, w: 40, h: 12 },
        { x: 5, y: 0, w: 0.005, h: 12 },
        { x: 5, y: 0, w: 40, h: 0.4 },
      ],
      quads: [[10, 112, 50, 112, 10, 100, 50, 100], [10, 92, 40.33, 92, 10, 80, 40.33, 80]],
    },
  ])("$name", ({ rects, quads }) => {
    expect(quadsFromRects(rects)).toEqual(quads);
  });

  test("character intervals are ordered, merged within 0.01 and narrow ones dropped", () => {
    expect(mergeIntervals([[20, 10], [30, 40], [10.005, 5], [40.005, 45], [50, 50.005]])).toEqual([[5, 20], [30, 45]]);
  });
});

describe("shape drags", () => {
  const s = { x: 100, y: 100 };
  test.each([
    { name: "a rectangle click is 72 × 48 right and down", shape: "square" as const, p: { x: 102, y: 101 }, shift: false, end: { x: 172, y: 148 } },
    { name: "a line click is 72 long to the right", shape: "line" as const, p: s, shift: false, end: { x: 172, y: 100 } },
    { name: "user unit scales the default", shape: "circle" as const, p: s, shift: false, unit: 2, end: { x: 244, y: 196 } },
    { name: "a Shift square takes the larger side and keeps directions", shape: "square" as const, p: { x: 70, y: 110 }, shift: true, end: { x: 70, y: 130 } },
  ])("$name", ({ shape, p, shift, unit, end }) => {
    expect(dragEnd(shape, s, p, shift, unit ?? 1)).toEqual(end);
  });

  test("a Shift line at 30 degrees snaps to 45 keeping its length", () => {
    const p = { x: 100 + 100 * Math.cos(Math.PI / 6), y: 100 + 100 * Math.sin(Math.PI / 6) };
    const end = dragEnd("line", s, p, true, 1);
    expect(end.x).toBeCloseTo(100 + 70.7107, 3);
    expect(end.y).toBeCloseTo(100 + 70.7107, 3);
  });
});

describe("new text boxes", () => {
  // One line at 14 pt: 14 × 1.35 + 4 = 22.9 high.
  test.each([
    { name: "a drag spans it, top at the upper point", from: { x: 100, y: 200 }, to: { x: 300, y: 180 }, box: { x: 100, y: 180, w: 200, h: 22.9 } },
    { name: "a leftward drag spans it too", from: { x: 300, y: 180 }, to: { x: 100, y: 200 }, box: { x: 100, y: 180, w: 200, h: 22.9 } },
    { name: "a click is 200 wide from 2 left, centred on the point", from: { x: 100, y: 200 }, to: { x: 115, y: 260 }, box: { x: 98, y: 188.55, w: 200, h: 22.9 } },
    { name: "a click near the right edge ends 4 before it", from: { x: 500, y: 200 }, to: { x: 500, y: 200 }, box: { x: 498, y: 188.55, w: 110, h: 22.9 } },
    { name: "a click at the very edge keeps 48", from: { x: 590, y: 200 }, to: { x: 590, y: 200 }, box: { x: 588, y: 188.55, w: 48, h: 22.9 } },
    { name: "user unit 2 doubles the line and the click width", from: { x: 100, y: 200 }, to: { x: 100, y: 200 }, unit: 2, width: 1224, box: { x: 98, y: 177.1, w: 400, h: 45.8 } },
  ])("$name", ({ from, to, unit, width, box }) => {
    const got = newTextBoxView(from, to, 14, unit ?? 1, width ?? 612);
    for (const key of ["x", "y", "w", "h"] as const) expect(got[key]).toBeCloseTo(box[key], 9);
  });
});

describe("ink simplification", () => {
  test("points within the tolerance of the line go; corners and ends stay", () => {
    const points = [
      { x: 0, y: 0 },
      { x: 5, y: 0.2 },
      { x: 10, y: 0 },
      { x: 10, y: 5 },
      { x: 10.3, y: 10 },
      { x: 10, y: 20 },
    ];
    expect(simplifyPolyline(points)).toEqual([{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 20 }]);
    expect(simplifyPolyline(points.slice(0, 2))).toEqual(points.slice(0, 2));
    expect(inkStroke([{ x: 1.234, y: 5.678 }])).toEqual([{ x: 1.23, y: 5.68 }]);
  });

  test.each([
    ["drops points on the line", [[0, 0], [1, 0], [2, 0], [3, 0]], [[0, 0], [3, 0]]],
    ["keeps a point 0.4 off the line", [[0, 0], [1, 0.4], [2, 0]], [[0, 0], [1, 0.4], [2, 0]]],
    ["drops a point 0.3 off the line", [[0, 0], [1, 0.3], [2, 0]], [[0, 0], [2, 0]]],
    ["keeps a corner", [[0, 0], [5, 0], [5, 5]], [[0, 0], [5, 0], [5, 5]]],
  ])("%s", (_name, input, expected) => {
    const points = input.map(([x, y]) => ({ x, y }));
    expect(simplifyPolyline(points).map((p) => [p.x, p.y])).toEqual(expected);
  });
});

describe("editing geometry", () => {
  const box = { x: 10, y: 10, w: 100, h: 50 };
  test.each([
    { handle: "e" as const, dx: 20, dy: 99, out: { x: 10, y: 10, w: 120, h: 50 } },
    { handle: "nw" as const, dx: -10, dy: -10, out: { x: 0, y: 0, w: 110, h: 60 } },
    { handle: "w" as const, dx: 500, dy: 0, out: { x: 106, y: 10, w: 4, h: 50 } },
    { handle: "s" as const, dx: 0, dy: -100, out: { x: 10, y: 10, w: 100, h: 4 } },
  ])("resize by $handle", ({ handle, dx, dy, out }) => {
    expect(resizeBox(box, handle, dx, dy)).toEqual(out);
  });

  test.each([
    { name: "outward from the south-east grows by the larger factor", handle: "se" as const, dx: 50, dy: 5, out: { x: 10, y: 10, w: 150, h: 75 } },
    { name: "from the north-west anchors the south-east corner", handle: "nw" as const, dx: -100, dy: 0, out: { x: -90, y: -40, w: 200, h: 100 } },
    { name: "never below 4 on the shorter side", handle: "se" as const, dx: -1000, dy: -1000, out: { x: 10, y: 10, w: 8, h: 4 } },
  ])("signature scale: $name", ({ handle, dx, dy, out }) => {
    expect(scaleBoxFromCorner(box, handle, dx, dy)).toEqual(out);
  });

  const text = (rotation?: 0 | 90 | 180 | 270): MarkupItem => ({
    id: "m1", kind: "freetext", color: "#000000", opacity: 1, rect: box, text: "", fontSize: 12, ...(rotation === undefined ? {} : { rotation }),
  });
  test("text boxes offer the side edges as seen on screen", () => {
    expect(handlesOf(text(), 0)).toEqual(["w", "e"]);
    expect(handlesOf(text(90), 0)).toEqual(["n", "s"]);
    expect(handlesOf(text(90), 90)).toEqual(["w", "e"]);
  });

  // A page turned 90 degrees: view = [0 1 1 0 0 0] maps user (x, y) to view (y, x).
  const turned: Matrix = [0, 1, 1, 0, 0, 0];
  const line: MarkupItem = { id: "m2", kind: "line", color: "#000000", opacity: 1, from: { x: 0, y: 0 }, to: { x: 10, y: 0 }, strokeWidth: 1, arrow: false };
  test("moves and endpoint drags map the view vector into user space", () => {
    expect(moveItem(line, 1, 0, turned)).toMatchObject({ from: { x: 0, y: 1 }, to: { x: 10, y: 1 } });
    expect(resizeItem(line, "to", 0, 5, turned)).toMatchObject({ from: { x: 0, y: 0 }, to: { x: 15, y: 0 } });
  });
});

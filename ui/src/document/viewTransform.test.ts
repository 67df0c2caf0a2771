import { describe, expect, test } from "vitest";
import type { Matrix } from "../markup/types";
import type { PageGeometry } from "../engine/types";
import { pageViewTransform, scaleMatrix, viewRotationOf } from "./viewTransform";

const apply = (m: Matrix, x: number, y: number): [number, number] => [
  m[0] * x + m[2] * y + m[4] + 0,
  m[1] * x + m[3] * y + m[5] + 0,
];

// A 200 x 100 box that does not start at the origin, so the centre arithmetic is exercised.
const geometry: PageGeometry = { view: [10, 20, 210, 120], rotate: 0, userUnit: 1 };

describe("pageViewTransform", () => {
  // The user-space corners top-left (10, 120) and bottom-right (210, 20), as displayed.
  test.each([
    [0, [0, 0], [200, 100], 0],
    [90, [100, 0], [0, 200], 90],
    [180, [200, 100], [0, 0], 180],
    [270, [0, 200], [100, 0], 270],
    [-90, [0, 200], [100, 0], 270],
    [450, [100, 0], [0, 200], 90],
  ])("rotation %d", (rotation, topLeft, bottomRight, shown) => {
    const m = pageViewTransform(geometry, rotation);
    expect(apply(m, 10, 120)).toEqual(topLeft);
    expect(apply(m, 210, 20)).toEqual(bottomRight);
    expect(viewRotationOf(m)).toBe(shown);
    expect(viewRotationOf(scaleMatrix(m, 2.5))).toBe(shown);
  });

  test("UserUnit scales view space", () => {
    const m = pageViewTransform({ view: [0, 0, 100, 50], rotate: 0, userUnit: 2 }, 0);
    expect(apply(m, 100, 0)).toEqual([200, 100]);
    expect(apply(m, 0, 50)).toEqual([0, 0]);
  });
});

// The page view transform: from a page's user space (y up) to its view space (y down, origin at
// the top-left corner of the page as displayed, one unit per point at zoom 1, times UserUnit).
import type { Matrix, Rotation } from "../markup/types";
import type { PageGeometry } from "../engine/types";
import { ROTATION_PARTS } from "../markup/matrix";
import { normaliseRotation } from "./pageRef";

/** `rotation` is the total: the page's own /Rotate plus the editor's rotation. */
export function pageViewTransform(geometry: PageGeometry, rotation: number): Matrix {
  const [x0, y0, x1, y1] = geometry.view;
  const u = geometry.userUnit > 0 ? geometry.userUnit : 1;
  const [a, b, c, d] = ROTATION_PARTS[normaliseRotation(rotation)];
  const cx = (x0 + x1) / 2;
  const cy = (y0 + y1) / 2;
  const halfX = Math.abs(cx - x0) * u;
  const halfY = Math.abs(cy - y0) * u;
  const p = a === 0 ? halfY : halfX;
  const m = a === 0 ? halfX : halfY;
  return [
    a * u,
    b * u,
    c * u,
    d * u,
    p - a * u * cx - c * u * cy,
    m - b * u * cx - d * u * cy,
  ];
}

/** Reads the view rotation back from a page view transform (or one scaled from it). */
export function viewRotationOf(matrix: Matrix): Rotation {
  const [a, b] = matrix;
  if (Math.abs(a) > Math.abs(b)) return a > 0 ? 0 : 180;
  return b > 0 ? 90 : 270;
}

export function scaleMatrix(matrix: Matrix, scale: number): Matrix {
  return matrix.map((v) => v * scale) as unknown as Matrix;
}

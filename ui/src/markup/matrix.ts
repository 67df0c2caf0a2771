// Affine matrices [a b c d e f] as PDF writes them: (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
import type { Matrix, Point, Rect, Rotation } from "./types";

export const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

export function applyMatrix(m: Matrix, p: Point): Point {
  return { x: m[0] * p.x + m[2] * p.y + m[4], y: m[1] * p.x + m[3] * p.y + m[5] };
}

/** Maps a displacement: the linear part only. */
export function applyLinear(m: Matrix, p: Point): Point {
  return { x: m[0] * p.x + m[2] * p.y, y: m[1] * p.x + m[3] * p.y };
}

/** The product that applies `first`, then `second`. */
export function multiplyMatrix(first: Matrix, second: Matrix): Matrix {
  const [a, b, c, d, e, f] = first;
  const [A, B, C, D, E, F] = second;
  return [a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D, e * A + f * C + E, e * B + f * D + F];
}

/** The inverse; a singular matrix gives the identity, so callers never see NaN. */
export function invertMatrix(m: Matrix): Matrix {
  const [a, b, c, d, e, f] = m;
  const det = a * d - b * c;
  if (det === 0 || !Number.isFinite(det)) return IDENTITY;
  return [d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det];
}

/** The box of the images of two opposite corners of `r`. */
export function mapRect(m: Matrix, r: Rect): Rect {
  const p = applyMatrix(m, { x: r.x, y: r.y });
  const q = applyMatrix(m, { x: r.x + r.w, y: r.y + r.h });
  return boxOfPoints([p, q]);
}

/** The bounding box of points; (0, 0, 0, 0) for none. */
export function boxOfPoints(points: readonly Point[]): Rect {
  if (points.length === 0) return { x: 0, y: 0, w: 0, h: 0 };
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const p of points) {
    if (p.x < x0) x0 = p.x;
    if (p.x > x1) x1 = p.x;
    if (p.y < y0) y0 = p.y;
    if (p.y > y1) y1 = p.y;
  }
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

/** The rotation part (a, b, c, d) of the user-to-view map of a page turned by `rotation`. */
export const ROTATION_PARTS: Readonly<Record<Rotation, readonly [number, number, number, number]>> = {
  0: [1, 0, 0, -1],
  90: [0, 1, 1, 0],
  180: [-1, 0, 0, 1],
  270: [0, -1, -1, 0],
};

/** Any angle reduced to 0, 90, 180 or 270 (rounded to the nearest quarter turn). */
export function quarterTurn(degrees: number): Rotation {
  const quarter = Math.round(degrees / 90);
  return ((((quarter % 4) + 4) % 4) * 90) as Rotation;
}

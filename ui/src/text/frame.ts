// The content frame of a text box or signature: its rect turned by a multiple of 90 degrees, with
// content coordinates x right and y down from the content's top-left corner.
import type { Matrix, Point, Rect } from "../markup/types";

export interface BoxFrame {
  readonly W: number;
  readonly H: number;
  readonly toUser: Matrix;
}

type Turn = readonly [number, number, number, number];
const TURNS: Readonly<Record<number, Turn>> = { 0: [1, 0, 0, -1], 90: [0, 1, 1, 0], 180: [-1, 0, 0, 1], 270: [0, -1, -1, 0] };

export function normalRotation(rotation: number | undefined): 0 | 90 | 180 | 270 {
  const r = ((Math.round((rotation ?? 0) / 90) * 90) % 360 + 360) % 360;
  return r as 0 | 90 | 180 | 270;
}

export function boxFrame(rect: Rect, rotation?: number): BoxFrame {
  const rho = normalRotation(rotation);
  const [a, b, c, d] = TURNS[rho];
  const sideways = rho === 90 || rho === 270;
  const W = sideways ? rect.h : rect.w;
  const H = sideways ? rect.w : rect.h;
  const e = rect.x - Math.min(0, a * W, c * H, a * W + c * H);
  const f = rect.y - Math.min(0, b * W, d * H, b * W + d * H);
  return { W, H, toUser: [a, b, c, d, e, f] };
}

export function applyMatrix(m: Matrix, x: number, y: number): Point {
  return { x: m[0] * x + m[2] * y + m[4], y: m[1] * x + m[3] * y + m[5] };
}

/** The rect covered by a content box of `width` × `height` whose content origin lies at `origin`. */
export function rectFromContentOrigin(origin: Point, width: number, height: number, rotation?: number): Rect {
  const [a, b, c, d] = TURNS[normalRotation(rotation)];
  const m: Matrix = [a, b, c, d, origin.x, origin.y];
  const corners = [applyMatrix(m, 0, 0), applyMatrix(m, width, 0), applyMatrix(m, 0, height), applyMatrix(m, width, height)];
  const xs = corners.map((p) => p.x);
  const ys = corners.map((p) => p.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
}

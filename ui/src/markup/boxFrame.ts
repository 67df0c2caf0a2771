// The content frame of text boxes and signatures: content turned by a quarter turn inside a
// user-space Rect, with content coordinates x right and y down from its top-left corner.
import { applyMatrix, boxOfPoints, quarterTurn, ROTATION_PARTS } from "./matrix";
import type { Matrix, Point, Rect, Rotation } from "./types";

export interface BoxFrame {
  /** Content width and height. */
  readonly W: number;
  readonly H: number;
  readonly rotation: Rotation;
  /** Content space to user space. */
  readonly toUser: Matrix;
}

export function boxFrame(rect: Rect, rotation: number = 0): BoxFrame {
  const rho = quarterTurn(rotation);
  const turned = rho === 90 || rho === 270;
  const W = turned ? rect.h : rect.w;
  const H = turned ? rect.w : rect.h;
  const [a, b, c, d] = ROTATION_PARTS[rho];
  const e = rect.x - Math.min(0, a * W, c * H, a * W + c * H);
  const f = rect.y - Math.min(0, b * W, d * H, b * W + d * H);
  return { W, H, rotation: rho, toUser: [a, b, c, d, e, f] };
}

/** The Rect whose frame puts content (0, 0) at `origin`, for content W × H turned by `rotation`. */
export function rectFromOrigin(origin: Point, W: number, H: number, rotation: number = 0): Rect {
  const [a, b, c, d] = ROTATION_PARTS[quarterTurn(rotation)];
  const m: Matrix = [a, b, c, d, origin.x, origin.y];
  return boxOfPoints(
    [
      { x: 0, y: 0 },
      { x: W, y: 0 },
      { x: 0, y: H },
      { x: W, y: H },
    ].map((p) => applyMatrix(m, p)),
  );
}

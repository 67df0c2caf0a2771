// Pure geometry of the drawing tools: default sizes, Shift constraints and ink simplification.
import type { Point, Rect } from "./types";

/** Releases closer than this (view units) to the press count as a click. */
export const CLICK_DISTANCE = 4;
const INK_TOLERANCE = 0.35;

/** Text box drags narrower than this (view units) count as a click. */
const TEXT_DRAG_WIDTH = 16;
const TEXT_CLICK_WIDTH = 200;
const TEXT_MIN_WIDTH = 48;
const TEXT_LINE_FACTOR = 1.35;
const TEXT_PADDING_TOTAL = 4;

export type DragShape = "square" | "circle" | "line" | "arrow";

/**
 * The end point of a shape drag in view space: a click gives the default size (72 × 48, or a
 * 72-long line), Shift makes lines snap to 45° and boxes square.
 */
export function dragEnd(shape: DragShape, start: Point, current: Point, shift: boolean, userUnit: number): Point {
  const isLine = shape === "line" || shape === "arrow";
  let dx = current.x - start.x;
  let dy = current.y - start.y;
  if (Math.hypot(dx, dy) < CLICK_DISTANCE) {
    dx = 72 * userUnit;
    dy = isLine ? 0 : 48 * userUnit;
  }
  if (shift) {
    if (isLine) {
      const length = Math.hypot(dx, dy);
      const angle = Math.round(Math.atan2(dy, dx) / (Math.PI / 4)) * (Math.PI / 4);
      dx = length * Math.cos(angle);
      dy = length * Math.sin(angle);
    } else {
      const side = Math.max(Math.abs(dx), Math.abs(dy));
      dx = dx < 0 ? -side : side;
      dy = dy < 0 ? -side : side;
    }
  }
  return { x: start.x + dx, y: start.y + dy };
}

/**
 * The view-space box (y down) of a new text box pressed at `start` and released at `end`: one line
 * high; a drag gives its width, a click a 200-wide box from just left of the point, kept 4 units
 * inside the page's right edge but never narrower than 48. Sizes in points grow with UserUnit.
 */
export function newTextBoxView(start: Point, end: Point, fontSize: number, userUnit: number, pageViewWidth: number): Rect {
  const h = (fontSize * TEXT_LINE_FACTOR + TEXT_PADDING_TOTAL) * userUnit;
  if (Math.abs(end.x - start.x) >= TEXT_DRAG_WIDTH) {
    return { x: Math.min(start.x, end.x), y: Math.min(start.y, end.y), w: Math.abs(end.x - start.x), h };
  }
  const x = start.x - 2;
  const w = Math.max(TEXT_MIN_WIDTH, Math.min(TEXT_CLICK_WIDTH * userUnit, pageViewWidth - 4 - x));
  return { x, y: start.y - h / 2, w, h };
}

/** Ramer–Douglas–Peucker: drops points closer than the tolerance to the simplified line. */
export function simplifyPolyline(points: readonly Point[], tolerance: number = INK_TOLERANCE): Point[] {
  if (points.length <= 2) return points.slice();
  const keep = new Array<boolean>(points.length).fill(false);
  keep[0] = true;
  keep[points.length - 1] = true;
  const stack: [number, number][] = [[0, points.length - 1]];
  while (stack.length > 0) {
    const [first, last] = stack.pop()!;
    let farthest = -1;
    let distance = tolerance;
    for (let i = first + 1; i < last; i++) {
      const d = distanceToSegment(points[i], points[first], points[last]);
      if (d > distance) {
        distance = d;
        farthest = i;
      }
    }
    if (farthest >= 0) {
      keep[farthest] = true;
      stack.push([first, farthest], [farthest, last]);
    }
  }
  return points.filter((_, i) => keep[i]);
}

function distanceToSegment(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const lengthSquared = dx * dx + dy * dy;
  if (lengthSquared === 0) return Math.hypot(p.x - a.x, p.y - a.y);
  const t = Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** An ink stroke as stored: simplified, coordinates rounded to 2 decimals. */
export function inkStroke(points: readonly Point[]): Point[] {
  return simplifyPolyline(points).map((p) => ({ x: Math.round(p.x * 100) / 100, y: Math.round(p.y * 100) / 100 }));
}

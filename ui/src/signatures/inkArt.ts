// Drawn art from the pad's strokes: simplified, moved to its own box with y upward, rounded.
import type { Point, SignatureArt } from "../markup/types";

export const INK_STROKE_WIDTH = 2.5;
const SIMPLIFY_TOLERANCE = 0.35;

const round2 = (n: number) => Math.round(n * 100) / 100 + 0;

function distanceToSegment(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length2 = dx * dx + dy * dy;
  if (length2 === 0) return Math.hypot(p.x - a.x, p.y - a.y);
  const t = Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** Ramer–Douglas–Peucker: keeps the end points and every point farther than `tolerance` from the simplified line. */
export function simplify(points: readonly Point[], tolerance = SIMPLIFY_TOLERANCE): Point[] {
  if (points.length < 3) return [...points];
  const keep = new Uint8Array(points.length);
  keep[0] = keep[points.length - 1] = 1;
  const stack: [number, number][] = [[0, points.length - 1]];
  while (stack.length) {
    const [first, last] = stack.pop() as [number, number];
    let worst = -1;
    let index = -1;
    for (let i = first + 1; i < last; i++) {
      const d = distanceToSegment(points[i], points[first], points[last]);
      if (d > worst) {
        worst = d;
        index = i;
      }
    }
    if (index >= 0 && worst > tolerance) {
      keep[index] = 1;
      stack.push([first, index], [index, last]);
    }
  }
  return points.filter((_, i) => keep[i]);
}

/** The art of the pad's strokes (pad units, y down), or null when nothing was drawn. */
export function inkArtFromStrokes(strokes: readonly (readonly Point[])[], color: string): Extract<SignatureArt, { type: "ink" }> | null {
  const drawn = strokes.filter((s) => s.length > 0);
  if (drawn.length === 0) return null;
  const all = drawn.flat();
  const left = Math.min(...all.map((p) => p.x)) - INK_STROKE_WIDTH;
  const top = Math.min(...all.map((p) => p.y)) - INK_STROKE_WIDTH;
  const w = Math.max(...all.map((p) => p.x)) + INK_STROKE_WIDTH - left;
  const h = Math.max(...all.map((p) => p.y)) + INK_STROKE_WIDTH - top;
  return {
    type: "ink",
    strokes: drawn.map((s) => simplify(s).map((p) => ({ x: round2(p.x - left), y: round2(h - (p.y - top)) }))),
    strokeWidth: INK_STROKE_WIDTH,
    w: round2(w),
    h: round2(h),
    color,
  };
}

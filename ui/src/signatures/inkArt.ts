// Drawn art from the pad's strokes: simplified like ink on a page, moved to its own box with y
// upward, rounded.
import { simplifyPolyline } from "../markup/drawing";
import type { Point, SignatureArt } from "../markup/types";

export const INK_STROKE_WIDTH = 2.5;
const round2 = (n: number) => Math.round(n * 100) / 100 + 0;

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
    strokes: drawn.map((s) => simplifyPolyline(s).map((p) => ({ x: round2(p.x - left), y: round2(h - (p.y - top)) }))),
    strokeWidth: INK_STROKE_WIDTH,
    w: round2(w),
    h: round2(h),
    color,
  };
}

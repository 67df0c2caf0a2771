// Smoothed strokes: quadratic curves through the midpoints of successive points, as ink is drawn.
import type { Point } from "../markup/types";
import { pathNumber } from "../text/glyphOutlines";

export function smoothStroke(points: readonly Point[], map: (p: Point) => Point = (p) => p): string {
  const p = points.map(map);
  const xy = (q: Point) => `${pathNumber(q.x)} ${pathNumber(q.y)}`;
  if (p.length === 0) return "";
  if (p.length === 1) return `M${xy(p[0])}L${xy(p[0])}`;
  if (p.length === 2) return `M${xy(p[0])}L${xy(p[1])}`;
  let d = `M${xy(p[0])}`;
  for (let i = 1; i <= p.length - 2; i++) {
    const end = i === p.length - 2 ? p[i + 1] : { x: (p[i].x + p[i + 1].x) / 2, y: (p[i].y + p[i + 1].y) / 2 };
    d += `Q${xy(p[i])} ${xy(end)}`;
  }
  return d;
}

// The path-string language shared by the screen overlay, the canvas painter and the PDF writer:
// commands written one after the other, each a letter and its numbers separated by single spaces.

/** At most two decimals, trailing zeros dropped, minus zero written as 0. */
export function formatNumber(value: number): string {
  const rounded = (Math.sign(value) * Math.round(Math.abs(value) * 100)) / 100;
  return rounded === 0 ? "0" : String(rounded);
}

export type PathLetter = "M" | "L" | "Q" | "C" | "h" | "v" | "l" | "Z";

/** One command: `cmd("M", 1, 2)` is "M1 2". */
export function cmd(letter: PathLetter, ...numbers: readonly number[]): string {
  return letter + numbers.map(formatNumber).join(" ");
}

export interface PathPoint {
  readonly x: number;
  readonly y: number;
}

/**
 * A pen stroke smoothed with quadratic curves through the midpoints of its segments: one point is
 * a dot, two points a straight line, and the last curve ends on the last point itself.
 */
export function smoothStroke(points: readonly PathPoint[]): string {
  const n = points.length;
  if (n === 0) return "";
  const first = points[0];
  if (n === 1) return cmd("M", first.x, first.y) + cmd("L", first.x, first.y);
  if (n === 2) return cmd("M", first.x, first.y) + cmd("L", points[1].x, points[1].y);
  let d = cmd("M", first.x, first.y);
  for (let i = 1; i <= n - 2; i++) {
    const p = points[i];
    const next = points[i + 1];
    const end = i === n - 2 ? next : { x: (p.x + next.x) / 2, y: (p.y + next.y) / 2 };
    d += cmd("Q", p.x, p.y, end.x, end.y);
  }
  return d;
}

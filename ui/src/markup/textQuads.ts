// Quads for text markup from the rectangles a text selection covers on one page (user space).
import type { Quad, Rect } from "./types";

const MIN_WIDTH = 0.01;
const MIN_HEIGHT = 0.5;
const SAME_LINE_OVERLAP = 0.5;
const JOIN_GAP = 0.6;

const round2 = (v: number): number => Math.round(v * 100) / 100;

/**
 * Groups rectangles into lines (top first, then left to right), joins neighbours separated by less
 * than a word space, and gives one quad per joined rectangle, every number rounded to 2 decimals.
 */
export function quadsFromRects(rects: readonly Rect[]): Quad[] {
  const kept = rects
    .filter((r) => r.w > MIN_WIDTH && r.h > MIN_HEIGHT)
    .sort((a, b) => b.y + b.h - (a.y + a.h) || a.x - b.x);
  const lines: Rect[][] = [];
  for (const r of kept) {
    const line = lines.find((group) => sameLine(group[0], r));
    if (line) line.push(r);
    else lines.push([r]);
  }
  const quads: Quad[] = [];
  for (const line of lines) {
    line.sort((a, b) => a.x - b.x);
    let current = line[0];
    const joined: Rect[] = [];
    for (const r of line.slice(1)) {
      const gap = r.x - (current.x + current.w);
      if (gap <= JOIN_GAP * Math.min(current.h, r.h)) current = union(current, r);
      else {
        joined.push(current);
        current = r;
      }
    }
    joined.push(current);
    for (const r of joined) {
      const [x0, y0, x1, y1] = [r.x, r.y, r.x + r.w, r.y + r.h].map(round2);
      quads.push([x0, y1, x1, y1, x0, y0, x1, y0]);
    }
  }
  return quads;
}

function sameLine(first: Rect, r: Rect): boolean {
  const overlap = Math.min(first.y + first.h, r.y + r.h) - Math.max(first.y, r.y);
  return overlap >= SAME_LINE_OVERLAP * Math.min(first.h, r.h);
}

function union(a: Rect, b: Rect): Rect {
  const x0 = Math.min(a.x, b.x);
  const y0 = Math.min(a.y, b.y);
  const x1 = Math.max(a.x + a.w, b.x + b.w);
  const y1 = Math.max(a.y + a.h, b.y + b.h);
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

/** Character [start, end] pairs ordered, sorted and merged when they touch within 0.01. */
export function mergeIntervals(pairs: readonly (readonly [number, number])[]): [number, number][] {
  const sorted = pairs.map(([a, b]) => (a <= b ? [a, b] : [b, a]) as [number, number]).sort((p, q) => p[0] - q[0] || p[1] - q[1]);
  const merged: [number, number][] = [];
  for (const [a, b] of sorted) {
    const last = merged[merged.length - 1];
    if (last && a <= last[1] + MIN_WIDTH) last[1] = Math.max(last[1], b);
    else merged.push([a, b]);
  }
  return merged.filter(([a, b]) => b - a > MIN_WIDTH);
}

// Geometry of items in user space: bounding box, translation and fitting to a new box.
import { boxOfPoints } from "./matrix";
import type { MarkupItem, Point, Quad, Rect } from "./types";

/** The note icon's side in user units. */
export const NOTE_SIZE = 20;

export function quadPoints(q: Quad): Point[] {
  return [
    { x: q[0], y: q[1] },
    { x: q[2], y: q[3] },
    { x: q[4], y: q[5] },
    { x: q[6], y: q[7] },
  ];
}

/** The item's box without its stroke width. */
export function boundingBox(item: MarkupItem): Rect {
  switch (item.kind) {
    case "highlight":
    case "underline":
    case "strikeout":
      return boxOfPoints(item.quads.flatMap(quadPoints));
    case "note":
      return { x: item.at.x, y: item.at.y - NOTE_SIZE, w: NOTE_SIZE, h: NOTE_SIZE };
    case "freetext":
    case "square":
    case "circle":
    case "signature":
      return item.rect;
    case "line":
      return boxOfPoints([item.from, item.to]);
    case "ink":
      return boxOfPoints(item.strokes.flat());
  }
}

function mapItemPoints(item: MarkupItem, map: (p: Point) => Point, rect: (r: Rect) => Rect): MarkupItem {
  switch (item.kind) {
    case "highlight":
    case "underline":
    case "strikeout":
      return {
        ...item,
        quads: item.quads.map((q) => {
          const [a, b, c, d] = quadPoints(q).map(map);
          return [a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y] as const;
        }),
      };
    case "note":
      return { ...item, at: map(item.at) };
    case "freetext":
    case "square":
    case "circle":
    case "signature":
      return { ...item, rect: rect(item.rect) };
    case "line":
      return { ...item, from: map(item.from), to: map(item.to) };
    case "ink":
      return { ...item, strokes: item.strokes.map((s) => s.map(map)) };
  }
}

/** Moves every point by (dx, dy); the same item when both are 0. */
export function translateItem(item: MarkupItem, dx: number, dy: number): MarkupItem {
  if (dx === 0 && dy === 0) return item;
  return mapItemPoints(
    item,
    (p) => ({ x: p.x + dx, y: p.y + dy }),
    (r) => ({ ...r, x: r.x + dx, y: r.y + dy }),
  );
}

/**
 * Maps the item's bounding box onto `target`, scaling points along each axis; a zero-wide or
 * zero-high box keeps that axis's scale at 1. Stroke widths and font sizes stay. The same item when
 * the target equals the current box.
 */
export function fitItem(item: MarkupItem, target: Rect): MarkupItem {
  const n: Rect = { x: target.x, y: target.y, w: Math.max(0, target.w), h: Math.max(0, target.h) };
  const b = boundingBox(item);
  if (n.x === b.x && n.y === b.y && n.w === b.w && n.h === b.h) return item;
  if (item.kind === "note") return { ...item, at: { x: n.x, y: n.y + NOTE_SIZE } };
  const sx = b.w === 0 ? 1 : n.w / b.w;
  const sy = b.h === 0 ? 1 : n.h / b.h;
  return mapItemPoints(
    item,
    (p) => ({ x: n.x + (p.x - b.x) * sx, y: n.y + (p.y - b.y) * sy }),
    () => n,
  );
}

export function sameRect(a: Rect, b: Rect): boolean {
  return a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;
}

/** The stroke width of the kinds that have one; undefined for the others. */
export function strokeWidthOf(item: MarkupItem): number | undefined {
  return "strokeWidth" in item ? item.strokeWidth : undefined;
}

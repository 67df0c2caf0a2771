// Pure editing geometry: selection handles, resizing in view space, moving and nudging.
import { boundingBox, fitItem, translateItem } from "./geometry";
import { applyLinear, invertMatrix, mapRect, quarterTurn } from "./matrix";
import type { MarkupItem, Matrix, Point, Rect, Rotation } from "./types";

export type EdgeHandle = "nw" | "n" | "ne" | "e" | "se" | "s" | "sw" | "w";
export type Handle = EdgeHandle | "from" | "to";

/** Boxes never shrink below this many view units. */
export const MIN_SIDE = 4;

const ALL: readonly EdgeHandle[] = ["nw", "n", "ne", "e", "se", "s", "sw", "w"];
const CORNERS: readonly EdgeHandle[] = ["nw", "ne", "se", "sw"];

/** The handles an item offers on a page shown at `viewRotation`. */
export function handlesOf(item: MarkupItem, viewRotation: Rotation): readonly Handle[] {
  switch (item.kind) {
    case "note":
      return [];
    case "signature":
      return CORNERS;
    case "line":
      return ["from", "to"];
    case "freetext":
      return quarterTurn((item.rotation ?? 0) - viewRotation) % 180 === 90 ? ["n", "s"] : ["w", "e"];
    default:
      return ALL;
  }
}

/** The item's box in view space (y down, (x, y) its top-left corner), without stroke widths. */
export function viewBox(item: MarkupItem, view: Matrix): Rect {
  return mapRect(view, boundingBox(item));
}

/** Where a handle sits on a view box. */
export function handlePoint(box: Rect, handle: EdgeHandle): Point {
  const x = handle.includes("w") ? box.x : handle.includes("e") ? box.x + box.w : box.x + box.w / 2;
  const y = handle.startsWith("n") ? box.y : handle.startsWith("s") ? box.y + box.h : box.y + box.h / 2;
  return { x, y };
}

/** Moves the handle's edges by (dx, dy), each kept MIN_SIDE from the opposite one. */
export function resizeBox(box: Rect, handle: EdgeHandle, dx: number, dy: number): Rect {
  let left = box.x;
  let top = box.y;
  let right = box.x + box.w;
  let bottom = box.y + box.h;
  if (handle.includes("w")) left = Math.min(left + dx, right - MIN_SIDE);
  if (handle.includes("e")) right = Math.max(right + dx, left + MIN_SIDE);
  if (handle.startsWith("n")) top = Math.min(top + dy, bottom - MIN_SIDE);
  if (handle.startsWith("s")) bottom = Math.max(bottom + dy, top + MIN_SIDE);
  return { x: left, y: top, w: right - left, h: bottom - top };
}

/** Scales the box uniformly from the corner opposite `handle`; dragging outward grows it. */
export function scaleBoxFromCorner(box: Rect, handle: EdgeHandle, dx: number, dy: number): Rect {
  const sx = handle.includes("w") ? -dx : dx;
  const sy = handle.startsWith("n") ? -dy : dy;
  const smaller = Math.min(box.w, box.h);
  const factor = Math.max(
    box.w > 0 ? (box.w + sx) / box.w : 1,
    box.h > 0 ? (box.h + sy) / box.h : 1,
    smaller > 0 ? MIN_SIDE / smaller : 1,
  );
  const w = box.w * factor;
  const h = box.h * factor;
  const x = handle.includes("w") ? box.x + box.w - w : box.x;
  const y = handle.startsWith("n") ? box.y + box.h - h : box.y;
  return { x, y, w, h };
}

/** The item after dragging one of its handles by the view-space vector (dx, dy). */
export function resizeItem(item: MarkupItem, handle: Handle, dx: number, dy: number, view: Matrix): MarkupItem {
  const inverse = invertMatrix(view);
  if (handle === "from" || handle === "to") {
    if (item.kind !== "line") return item;
    const d = applyLinear(inverse, { x: dx, y: dy });
    const p = item[handle];
    return { ...item, [handle]: { x: p.x + d.x, y: p.y + d.y } };
  }
  const box = viewBox(item, view);
  const next = item.kind === "signature" ? scaleBoxFromCorner(box, handle, dx, dy) : resizeBox(box, handle, dx, dy);
  return fitItem(item, mapRect(inverse, next));
}

/** The item moved by a view-space vector, mapped through the inverse of the view's linear part. */
export function moveItem(item: MarkupItem, dx: number, dy: number, view: Matrix): MarkupItem {
  const d = applyLinear(invertMatrix(view), { x: dx, y: dy });
  return translateItem(item, d.x, d.y);
}

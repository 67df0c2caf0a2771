// Numbers of the drag gesture: when a press becomes a drag and how fast the list scrolls near its
// edges.
export const DRAG_THRESHOLD = 5;
export const AUTO_SCROLL_ZONE = 48;
export const AUTO_SCROLL_MAX = 24;
export const BADGE_OFFSET_X = 12;
export const BADGE_OFFSET_Y = 8;

/** True once the pointer is 5 px or more from where it was pressed. */
export function passedThreshold(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= DRAG_THRESHOLD;
}

/**
 * Scroll step for one animation frame: half the depth into the 48 px zone at the top (negative) or
 * bottom (positive) edge, at most 24 px; 0 elsewhere.
 */
export function autoScrollStep(pointerY: number, listTop: number, listBottom: number): number {
  const topDepth = listTop + AUTO_SCROLL_ZONE - pointerY;
  if (topDepth > 0) return -Math.min(AUTO_SCROLL_MAX, topDepth / 2);
  const bottomDepth = pointerY - (listBottom - AUTO_SCROLL_ZONE);
  if (bottomDepth > 0) return Math.min(AUTO_SCROLL_MAX, bottomDepth / 2);
  return 0;
}

/** The pointer height clamped inside the list, so a release above or below it finds an end gap. */
export function clampInside(y: number, top: number, bottom: number): number {
  return Math.min(Math.max(y, top), Math.max(top, bottom - 1));
}

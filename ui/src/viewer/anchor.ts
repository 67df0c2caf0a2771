// Keeping a point of the document in place across a relayout.
import { pageLeft, type PageLayout } from "./layout";
import { pageAtY } from "./ranges";

export interface ViewAnchor {
  /** 0-based page index. */
  readonly page: number;
  /** The point as fractions of the page's width and height. */
  readonly fx: number;
  readonly fy: number;
  /** Where the point must appear in the viewport. */
  readonly screenX: number;
  readonly screenY: number;
}

export interface ScrollPoint {
  readonly left: number;
  readonly top: number;
}

function fraction(offset: number, length: number): number {
  return length > 0 ? offset / length : 0;
}

/** The anchor for the document point shown at (screenX, screenY) of the viewport. */
export function anchorAt(
  layout: PageLayout,
  scroll: ScrollPoint,
  screenX: number,
  screenY: number,
): ViewAnchor | null {
  const x = scroll.left + screenX;
  const y = scroll.top + screenY;
  const page = pageAtY(layout, y);
  if (page < 0) return null;
  return {
    page,
    fx: fraction(x - pageLeft(layout, page), layout.widths[page]),
    fy: fraction(y - layout.tops[page], layout.heights[page]),
    screenX,
    screenY,
  };
}

/** The scroll position that puts the anchor's point back at its place on screen. */
export function scrollForAnchor(layout: PageLayout, anchor: ViewAnchor): ScrollPoint | null {
  const count = layout.tops.length;
  if (count === 0) return null;
  const page = Math.min(Math.max(anchor.page, 0), count - 1);
  return {
    left: pageLeft(layout, page) + anchor.fx * layout.widths[page] - anchor.screenX,
    top: layout.tops[page] + anchor.fy * layout.heights[page] - anchor.screenY,
  };
}

export interface EntryAnchor {
  /** 0-based index in the new page list. */
  readonly index: number;
  /** True when the remembered entry itself survived, so its fy still applies. */
  readonly same: boolean;
}

/**
 * Where the view should stay after the page list changed: the entry that was current, else the
 * nearest survivor after it, else before it, else the same index clamped to the new list.
 */
export function entryAnchorAfterEdit(
  oldIds: readonly string[],
  newIds: readonly string[],
  currentId: string | null,
  currentIndex: number,
): EntryAnchor | null {
  if (newIds.length === 0) return null;
  const position = new Map(newIds.map((id, i) => [id, i] as const));
  if (currentId !== null && position.has(currentId)) {
    return { index: position.get(currentId)!, same: true };
  }
  const oldIndex = currentId !== null ? oldIds.indexOf(currentId) : -1;
  if (oldIndex >= 0) {
    for (let i = oldIndex + 1; i < oldIds.length; i++) {
      const found = position.get(oldIds[i]);
      if (found !== undefined) return { index: found, same: false };
    }
    for (let i = oldIndex - 1; i >= 0; i--) {
      const found = position.get(oldIds[i]);
      if (found !== undefined) return { index: found, same: false };
    }
  }
  return { index: Math.min(Math.max(currentIndex, 0), newIds.length - 1), same: false };
}

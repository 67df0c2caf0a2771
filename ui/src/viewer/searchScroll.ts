// How far to scroll so the current search match is comfortably in view.
import { SEARCH_SCROLL_MARGIN } from "./constants";

export interface Box {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

/** The scroll needed for a match element; zero where it already sits well inside the viewport. */
export function matchScrollDelta(element: Box, viewport: Box): { dx: number; dy: number } {
  const top = element.top - viewport.top;
  const bottom = viewport.top + viewport.height - (element.top + element.height);
  const dy =
    top < SEARCH_SCROLL_MARGIN || bottom < SEARCH_SCROLL_MARGIN
      ? element.top - viewport.top - viewport.height / 3
      : 0;
  const outside =
    element.left < viewport.left || element.left + element.width > viewport.left + viewport.width;
  const dx = outside ? element.left - viewport.left - viewport.width / 2 : 0;
  return { dx, dy };
}

/** True when no part of the page lies inside the viewport band. */
export function pageOutsideViewport(pageTop: number, pageHeight: number, scrollTop: number, viewportHeight: number): boolean {
  return pageTop + pageHeight <= scrollTop || pageTop >= scrollTop + viewportHeight;
}

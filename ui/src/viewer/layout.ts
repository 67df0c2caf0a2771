// The column of pages: sizes in CSS pixels and where each page sits in the scrolled content.
import {
  HORIZONTAL_MARGIN,
  PAGE_GAP,
  POINTS_TO_CSS,
  SPACE_ABOVE,
  SPACE_BELOW,
} from "./constants";
import type { Size } from "./zoom";

export interface PageLayout {
  readonly zoom: number;
  /** CSS pixels per PDF point. */
  readonly cssScale: number;
  readonly widths: readonly number[];
  readonly heights: readonly number[];
  readonly tops: readonly number[];
  readonly contentWidth: number;
  readonly contentHeight: number;
}

export function computeLayout(sizes: readonly Size[], zoom: number, viewportWidth: number): PageLayout {
  const cssScale = zoom * POINTS_TO_CSS;
  const widths = sizes.map((s) => Math.floor(s.width * cssScale));
  const heights = sizes.map((s) => Math.floor(s.height * cssScale));
  const tops: number[] = [];
  let y = SPACE_ABOVE;
  for (const height of heights) {
    tops.push(y);
    y += height + PAGE_GAP;
  }
  const widest = widths.length > 0 ? Math.max(...widths) : 0;
  const last = heights.length - 1;
  return {
    zoom,
    cssScale,
    widths,
    heights,
    tops,
    contentWidth: Math.max(viewportWidth, widest + HORIZONTAL_MARGIN),
    contentHeight: last >= 0 ? tops[last] + heights[last] + SPACE_BELOW : 0,
  };
}

/** The x of a page's left edge in the scrolled content (0-based index). */
export function pageLeft(layout: PageLayout, index: number): number {
  return Math.floor((layout.contentWidth - layout.widths[index]) / 2);
}

// Which pages are visible, which exist as tiles, and which one is current.
import type { PageLayout } from "./layout";

/** Inclusive range of 0-based page indices. */
export interface PageRange {
  readonly first: number;
  readonly last: number;
}

export interface Ranges {
  readonly visible: PageRange;
  readonly mounted: PageRange;
  /** 0-based index of the current page. */
  readonly current: number;
}

/** The first page whose bottom edge is at y or below it; the last page when there is none. */
export function pageAtY(layout: PageLayout, y: number): number {
  const { tops, heights } = layout;
  let lo = 0;
  let hi = tops.length - 1;
  if (hi < 0) return -1;
  if (tops[hi] + heights[hi] < y) return hi;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] + heights[mid] >= y) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

/** The last page whose top edge is at y or above it, never before `from`. */
function lastPageStartingBy(layout: PageLayout, y: number, from: number): number {
  const { tops } = layout;
  let lo = from;
  let hi = tops.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (tops[mid] <= y) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

export function rangeForBand(layout: PageLayout, top: number, bottom: number): PageRange {
  const first = pageAtY(layout, top);
  return { first, last: lastPageStartingBy(layout, bottom, first) };
}

/** The page of the range with the largest visible height; a later page must beat it by over 1 px. */
export function currentPageIn(layout: PageLayout, range: PageRange, top: number, bottom: number): number {
  let best = range.first;
  let bestHeight = -Infinity;
  for (let i = range.first; i <= range.last; i++) {
    const pageTop = layout.tops[i];
    const seen = Math.max(0, Math.min(bottom, pageTop + layout.heights[i]) - Math.max(top, pageTop));
    if (seen > bestHeight + 1) {
      best = i;
      bestHeight = seen;
    }
  }
  return best;
}

/** Ranges for a viewport at scrollTop; null without pages. */
export function computeRanges(layout: PageLayout, scrollTop: number, viewportHeight: number): Ranges | null {
  if (layout.tops.length === 0) return null;
  const bottom = scrollTop + viewportHeight;
  const visible = rangeForBand(layout, scrollTop, bottom);
  const mounted = rangeForBand(layout, scrollTop - viewportHeight, bottom + viewportHeight);
  return { visible, mounted, current: currentPageIn(layout, visible, scrollTop, bottom) };
}

export function inRange(range: PageRange, index: number): boolean {
  return index >= range.first && index <= range.last;
}

/** How many pages of `previous` are not in `next` (a range whose last is before its first is empty). */
export function pagesLeaving(previous: PageRange, next: PageRange): number {
  const size = Math.max(0, previous.last - previous.first + 1);
  const kept = Math.min(previous.last, next.last) - Math.max(previous.first, next.first) + 1;
  return size - Math.max(0, Math.min(size, kept));
}

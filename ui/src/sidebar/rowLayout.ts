// Geometry of the thumbnail list: where each row's thumbnail sits, which rows are near the visible
// area, which gap a point falls into and where the insertion bar goes. All in CSS pixels of the
// list's content (0 = top of the scrolled content).
import type { PageSize } from "../engine/types";

export const LIST_TOP_SPACE = 4;
export const THUMB_TOP_SPACE = 10;
export const LABEL_SPACE = 22;
export const LIST_BOTTOM_SPACE = 8;
export const THUMB_SIDE_SPACE = 56;
export const MIN_THUMB_WIDTH = 60;
export const MAX_THUMB_ASPECT = 1.3;
export const OVERSCAN = 600;
export const BAR_HEIGHT = 3;
export const BAR_INSET = 12;

export interface RowBox {
  /** Top of the thumbnail. */
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export interface RowLayout {
  readonly rows: readonly RowBox[];
  readonly thumbWidth: number;
  readonly totalHeight: number;
}

export function thumbnailWidth(sidebarWidth: number): number {
  return Math.max(MIN_THUMB_WIDTH, sidebarWidth - THUMB_SIDE_SPACE);
}

/** Fits one page into the thumbnail column, capping very tall pages at 1.3 × the column width. */
export function fitThumbnail(
  size: PageSize,
  thumbWidth: number,
): { width: number; height: number } {
  const ratio = size.width > 0 && size.height > 0 ? size.height / size.width : 1;
  let width = thumbWidth;
  let height = width * ratio;
  const tallest = MAX_THUMB_ASPECT * thumbWidth;
  if (height > tallest) {
    height = tallest;
    width = height / ratio;
  }
  return { width: Math.round(width), height: Math.round(height) };
}

export function computeRowLayout(sizes: readonly PageSize[], sidebarWidth: number): RowLayout {
  const thumbWidth = thumbnailWidth(sidebarWidth);
  const rows: RowBox[] = [];
  let offset = LIST_TOP_SPACE;
  for (const size of sizes) {
    const { width, height } = fitThumbnail(size, thumbWidth);
    rows.push({ top: offset + THUMB_TOP_SPACE, width, height });
    offset += THUMB_TOP_SPACE + height + LABEL_SPACE;
  }
  return { rows, thumbWidth, totalHeight: offset + LIST_BOTTOM_SPACE };
}

/** Bottom of a row's label. */
export function rowBottom(row: RowBox): number {
  return row.top + row.height + LABEL_SPACE;
}

/** First index in 0..length for which `before(i)` is false; `before` must be monotonic. */
function lowerBound(length: number, before: (i: number) => boolean): number {
  let lo = 0;
  let hi = length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (before(mid)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * The half-open index range of rows whose thumbnail-plus-label area reaches into the band from
 * OVERSCAN above the viewport to OVERSCAN below it.
 */
export function rowsInBand(
  rows: readonly RowBox[],
  scrollTop: number,
  viewportHeight: number,
): { start: number; end: number } {
  const bandTop = scrollTop - OVERSCAN;
  const bandBottom = scrollTop + viewportHeight + OVERSCAN;
  const start = lowerBound(rows.length, (i) => rowBottom(rows[i]) < bandTop);
  let end = start;
  while (end < rows.length && rows[end].top <= bandBottom) end++;
  return { start, end };
}

/**
 * The gap for a content position: the first row whose thumbnail centre lies at or below y, or the
 * row count below the last centre.
 */
export function gapAtContentY(rows: readonly RowBox[], y: number): number {
  return lowerBound(rows.length, (i) => rows[i].top + rows[i].height / 2 < y);
}

/** Top edge of the insertion bar drawn for a gap. */
export function insertionBarTop(rows: readonly RowBox[], gap: number): number {
  if (rows.length === 0) return LIST_TOP_SPACE;
  if (gap < rows.length) return rows[Math.max(0, gap)].top - 7;
  return rowBottom(rows[rows.length - 1]) - 1;
}

/**
 * The scroll offset that shows a row from 10 px above its thumbnail to the bottom of its label,
 * moving as little as possible; the same offset when it is already in view.
 */
export function scrollToShowRow(row: RowBox, scrollTop: number, viewportHeight: number): number {
  const start = row.top - THUMB_TOP_SPACE;
  const end = rowBottom(row);
  if (start < scrollTop) return start;
  if (end > scrollTop + viewportHeight) return Math.min(start, end - viewportHeight);
  return scrollTop;
}

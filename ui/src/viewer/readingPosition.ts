// Reading positions: what the view reports and how a stored one is restored.
import type { ZoomMode } from "../session/viewerState";
import type { PageLayout } from "./layout";

export interface ReadingPosition {
  /** Current page number, 1-based. */
  readonly page: number;
  /** How far the viewport top lies below that page's top, as a fraction of its height (−1..1). */
  readonly offset: number;
  readonly zoomMode: ZoomMode;
  /** The zoom in effect. */
  readonly scale: number;
  readonly updatedAt?: number;
}

const ZOOM_MODES: readonly ZoomMode[] = ["auto", "fit-width", "fit-page", "custom"];

export function isZoomMode(value: unknown): value is ZoomMode {
  return typeof value === "string" && (ZOOM_MODES as readonly string[]).includes(value);
}

/** A well-formed position from stored data, or null for anything unusable. */
export function parsePosition(value: unknown): ReadingPosition | null {
  if (typeof value !== "object" || value === null) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.page !== "number" || !Number.isFinite(v.page)) return null;
  if (!isZoomMode(v.zoomMode)) return null;
  if (typeof v.scale !== "number" || !Number.isFinite(v.scale) || v.scale <= 0) return null;
  const offset = typeof v.offset === "number" && Number.isFinite(v.offset) ? v.offset : 0;
  const position: ReadingPosition = { page: v.page, offset, zoomMode: v.zoomMode, scale: v.scale };
  return typeof v.updatedAt === "number" ? { ...position, updatedAt: v.updatedAt } : position;
}

export function positionOf(
  layout: PageLayout,
  current: number,
  scrollTop: number,
  zoomMode: ZoomMode,
): ReadingPosition {
  const height = layout.heights[current];
  const raw = height > 0 ? (scrollTop - layout.tops[current]) / height : 0;
  return {
    page: current + 1,
    offset: Math.min(1, Math.max(-1, raw)),
    zoomMode,
    scale: layout.zoom,
  };
}

/** The page whose width "auto" starts from: the restored page when it exists, else page 1. */
export function initialPageIndex(position: ReadingPosition | null, pageCount: number): number {
  if (position && Number.isInteger(position.page) && position.page >= 1 && position.page <= pageCount) {
    return position.page - 1;
  }
  return 0;
}

/** Where a restored position puts the viewport top; null leaves the view at the top. */
export function restoredScrollTop(layout: PageLayout, position: ReadingPosition | null): number | null {
  if (!position || !Number.isInteger(position.page)) return null;
  const count = layout.tops.length;
  const index = position.page - 1;
  if (index < 0 || index >= count) return null;
  const y = layout.tops[index] + position.offset * layout.heights[index];
  return index === 0 ? Math.max(0, y) : y;
}

// The thumbnail list's drop target. While the list is mounted it registers here; the shell asks it
// where dragged files would go and, on drop, which gap to insert at.
import type { SidebarDocument } from "./documentApi";

export interface ThumbnailDropTarget<D = SidebarDocument> {
  readonly doc: D;
  /** The gap under a window point (CSS pixels), or null outside the list. */
  gapAt(x: number, y: number): number | null;
  /** Draws the insertion bar at a gap, or removes it with null. */
  showGap(gap: number | null): void;
}

let current: ThumbnailDropTarget<unknown> | null = null;

/** Registers a target; the returned function unregisters it unless another took its place. */
export function registerDropTarget<D>(target: ThumbnailDropTarget<D>): () => void {
  current = target;
  return () => {
    if (current === target) current = null;
  };
}

export function currentDropTarget<D = SidebarDocument>(): ThumbnailDropTarget<D> | null {
  return current as ThumbnailDropTarget<D> | null;
}

/**
 * For files dragged over the window at a CSS-pixel point: shows the gap when the point is over the
 * list and reports whether it was (the shell then shows no "Drop to open" overlay).
 */
export function trackFileDrag(x: number, y: number): boolean {
  const target = current;
  if (!target) return false;
  const gap = target.gapAt(x, y);
  target.showGap(gap);
  return gap !== null;
}

/** Removes the insertion bar when a file drag leaves the window or ends. */
export function endFileDrag(): void {
  current?.showGap(null);
}

/**
 * For `files-dropped` at a CSS-pixel point (physical position ÷ device pixel ratio): the document
 * and gap to insert the files at, or null when the point is not over the list. Removes the bar.
 */
export function dropGapAt<D = SidebarDocument>(
  x: number,
  y: number,
): { doc: D; gap: number } | null {
  const target = current as ThumbnailDropTarget<D> | null;
  if (!target) return null;
  const gap = target.gapAt(x, y);
  target.showGap(null);
  return gap === null ? null : { doc: target.doc, gap };
}

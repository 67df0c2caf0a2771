// A session's drop target for files dragged in from outside: while its thumbnail list is mounted
// the list registers here; the shell asks it where dragged files would go and, on drop, which gap
// to insert at.

export interface ThumbnailDropTarget {
  /** The gap under a window point (CSS pixels), or null outside the list. */
  gapAt(x: number, y: number): number | null;
  /** Draws the insertion bar at a gap, or removes it with null. */
  showGap(gap: number | null): void;
}

export class DropTargetSlot {
  private current: ThumbnailDropTarget | null = null;

  /** Registers a target; the returned function unregisters it unless another took its place. */
  register(target: ThumbnailDropTarget): () => void {
    this.current = target;
    return () => {
      if (this.current === target) this.current = null;
    };
  }

  get target(): ThumbnailDropTarget | null {
    return this.current;
  }

  /**
   * For files dragged over the window at a CSS-pixel point: shows the gap when the point is over
   * the list and reports whether it was (the shell then shows no "Drop to open" overlay).
   */
  trackFileDrag(x: number, y: number): boolean {
    const target = this.current;
    if (!target) return false;
    const gap = target.gapAt(x, y);
    target.showGap(gap);
    return gap !== null;
  }

  /** Removes the insertion bar when a file drag leaves the window or ends. */
  endFileDrag(): void {
    this.current?.showGap(null);
  }

  /**
   * For a drop at a CSS-pixel point (a host drop: physical position ÷ device pixel ratio): the gap
   * to insert the files at, or null when the point is not over the list. Removes the bar.
   */
  dropGapAt(x: number, y: number): number | null {
    const target = this.current;
    if (!target) return null;
    const gap = target.gapAt(x, y);
    target.showGap(null);
    return gap;
  }
}

// The page view's behaviour apart from the DOM: zoom state, layout, ranges, anchoring, navigation
// and reading positions. The view hands it a scroll surface and forwards DOM events to it.
import type { ViewerState, ZoomMode } from "../session/viewerState";
import { anchorAt, entryAnchorAfterEdit, scrollForAnchor, type ViewAnchor } from "./anchor";
import { GO_TO_OFFSET, STEP_TOLERANCE_PX, WHEEL_ZOOM_EPSILON } from "./constants";
import { computeLayout, type PageLayout } from "./layout";
import { computeRanges, type Ranges } from "./ranges";
import {
  initialPageIndex,
  positionOf,
  restoredScrollTop,
  type ReadingPosition,
} from "./readingPosition";
import {
  clampZoom,
  wheelZoomFactor,
  zoomForMode,
  zoomInStep,
  zoomOutStep,
  type Size,
} from "./zoom";

/** The scrolling element as the model sees it. */
export interface ScrollSurface {
  readonly scrollLeft: number;
  readonly scrollTop: number;
  /** Sets the size of the scrolled content; must take effect before the next scrollTo. */
  setContentSize(width: number, height: number): void;
  scrollTo(left: number, top: number): void;
}

export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

const animationFrames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(() => callback()),
  cancel: (handle) => cancelAnimationFrame(handle),
};

/** One page of the column as the model lays it out. */
export interface ViewPage<Entry = unknown> {
  /** The page entry's id. */
  readonly id: string;
  /** Identity of what the page looks like without markup (id and rotation); tiles are keyed by it. */
  readonly key: string;
  /** Size in points, rotation applied. */
  readonly size: Size;
  readonly entry: Entry;
}

export interface ViewSnapshot<Entry = unknown> {
  readonly pages: readonly ViewPage<Entry>[];
  readonly layout: PageLayout;
  /** Null without pages or before the viewport size is known. */
  readonly ranges: Ranges | null;
  readonly zoomMode: ZoomMode;
}

export interface ViewModelOptions {
  /** The position to restore, or none. */
  readonly initial: ReadingPosition | null;
  readonly onPosition?: (position: ReadingPosition) => void;
  /** Receives the page, page count and zoom whenever they change (the session's viewer state). */
  readonly publish: (state: Partial<ViewerState>) => void;
  readonly frames?: FrameScheduler;
}

/** Why the page list is handed over again. */
export type PagesCause = "edit" | "sizes";

function sameSizes(a: readonly ViewPage[], b: readonly ViewPage[]): boolean {
  return (
    a.length === b.length &&
    a.every((p, i) => p.size.width === b[i].size.width && p.size.height === b[i].size.height)
  );
}

function sameLook(a: readonly ViewPage[], b: readonly ViewPage[]): boolean {
  return a.length === b.length && a.every((p, i) => p.key === b[i].key) && sameSizes(a, b);
}

export class ViewModel<Entry = unknown> {
  private pages: readonly ViewPage<Entry>[] = [];
  private mode: ZoomMode;
  private scale: number;
  /** Width in points of the page "auto" fits; null until "auto" is chosen or the viewport resized. */
  private referenceWidth: number | null = null;
  /** The page "auto" fits before anything else chose one: the restored page, else page 1. */
  private initialIndex: number | null = null;
  private width = 0;
  private height = 0;
  private layout: PageLayout = computeLayout([], 1, 0);
  private ranges: Ranges | null = null;
  private currentId: string | null = null;
  private currentIndex = 0;
  private currentFy = 0;
  private restored = false;
  /** The current entry an edit removed and the survivor shown instead, so undo can return to it. */
  private lost: { id: string; fy: number; shownId: string } | null = null;
  private surface: ScrollSurface | null = null;
  private snapshot: ViewSnapshot<Entry>;
  private readonly listeners = new Set<() => void>();
  private wheelFactor = 1;
  private wheelPoint = { x: 0, y: 0 };
  private wheelFrame: number | null = null;
  private scrollFrame: number | null = null;
  private readonly frames: FrameScheduler;
  private readonly publishState: (state: Partial<ViewerState>) => void;

  constructor(private readonly options: ViewModelOptions) {
    const initial = options.initial;
    this.mode = initial?.zoomMode ?? "auto";
    this.scale = initial ? clampZoom(initial.scale) : 1;
    this.frames = options.frames ?? animationFrames;
    this.publishState = options.publish;
    this.snapshot = this.makeSnapshot();
  }

  // --- observation -------------------------------------------------------------------------------

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): ViewSnapshot<Entry> => this.snapshot;

  get zoom(): number {
    return this.layout.zoom;
  }

  get zoomMode(): ZoomMode {
    return this.mode;
  }

  /** 1-based current page; 0 without pages. */
  get currentPage(): number {
    return this.pages.length > 0 ? this.currentIndex + 1 : 0;
  }

  get viewportKnown(): boolean {
    return this.width > 0 && this.surface !== null;
  }

  private makeSnapshot(): ViewSnapshot<Entry> {
    return { pages: this.pages, layout: this.layout, ranges: this.ranges, zoomMode: this.mode };
  }

  private notify(): void {
    this.snapshot = this.makeSnapshot();
    for (const listener of [...this.listeners]) listener();
  }

  // --- inputs ------------------------------------------------------------------------------------

  attach(surface: ScrollSurface): void {
    this.surface = surface;
    if (this.viewportKnown && this.pages.length > 0) this.firstLayout();
  }

  /** The pages changed: after an edit of the page list, or when final page sizes arrived. */
  setPages(pages: readonly ViewPage<Entry>[], cause: PagesCause): void {
    const old = this.pages;
    if (pages === old) return;
    if (this.initialIndex === null && pages.length > 0) {
      this.initialIndex = initialPageIndex(this.options.initial, pages.length);
    }
    if (!this.viewportKnown || old.length === 0 || sameLook(old, pages)) {
      this.pages = pages;
      if (this.viewportKnown && old.length === 0) this.firstLayout();
      else this.relayout(null);
      return;
    }
    let anchor: ViewAnchor | null;
    if (cause === "sizes") {
      anchor = anchorAt(this.layout, this.scroll(), 0, 0);
    } else {
      anchor = this.editAnchor(old, pages);
    }
    this.pages = pages;
    this.relayout(anchor);
  }

  /** The viewport's inner size. The first known width lays out and restores the position. */
  resize(width: number, height: number): void {
    if (width === this.width && height === this.height) return;
    const wasKnown = this.viewportKnown;
    if (!wasKnown || this.pages.length === 0) {
      this.width = width;
      this.height = height;
      if (this.viewportKnown && this.pages.length > 0) this.firstLayout();
      return;
    }
    const scroll = this.scroll();
    // The top centre of the new viewport, found in the layout still in use.
    const anchor = anchorAt(this.layout, scroll, width / 2, 0);
    this.referenceWidth = this.pages[this.currentIndex]?.size.width ?? null;
    this.width = width;
    this.height = height;
    this.relayout(anchor);
  }

  /** Scrolling happened; ranges follow on the next frame. */
  scrolled(): void {
    if (this.scrollFrame !== null || !this.surface) return;
    this.scrollFrame = this.frames.request(() => {
      this.scrollFrame = null;
      this.updateRanges();
    });
  }

  /** A Ctrl+wheel event at (x, y) of the viewport; applied once per frame. */
  wheel(deltaY: number, deltaMode: number, x: number, y: number): void {
    if (!this.surface) return;
    this.wheelFactor *= wheelZoomFactor(deltaY, deltaMode);
    this.wheelPoint = { x, y };
    if (this.wheelFrame !== null) return;
    this.wheelFrame = this.frames.request(() => {
      this.wheelFrame = null;
      this.applyWheel();
    });
  }

  private applyWheel(): void {
    const old = this.layout.zoom;
    const next = clampZoom(old * this.wheelFactor);
    this.wheelFactor = 1;
    if (Math.abs(next - old) <= WHEEL_ZOOM_EPSILON) return;
    this.changeZoom("custom", next, this.wheelPoint);
  }

  // --- commands ----------------------------------------------------------------------------------

  zoomIn(): void {
    this.changeZoom("custom", zoomInStep(this.layout.zoom));
  }

  zoomOut(): void {
    this.changeZoom("custom", zoomOutStep(this.layout.zoom));
  }

  setZoomMode(mode: ZoomMode): void {
    if (mode === "auto") this.referenceWidth = this.pages[this.currentIndex]?.size.width ?? null;
    this.changeZoom(mode, this.layout.zoom);
  }

  setZoom(scale: number): void {
    this.changeZoom("custom", clampZoom(scale));
  }

  goToPage(n: number): void {
    const count = this.pages.length;
    if (count === 0 || !this.surface || !Number.isFinite(n)) return;
    const index = Math.min(Math.max(Math.round(n), 1), count) - 1;
    this.surface.scrollTo(this.surface.scrollLeft, this.layout.tops[index] - GO_TO_OFFSET);
    this.updateRanges();
  }

  stepPage(delta: -1 | 1): void {
    if (this.pages.length === 0 || !this.surface) return;
    const current = this.currentIndex;
    if (delta > 0) {
      this.goToPage(current + 2);
      return;
    }
    const goTo = this.layout.tops[current] - GO_TO_OFFSET;
    if (Math.abs(this.surface.scrollTop - goTo) <= STEP_TOLERANCE_PX) this.goToPage(current);
    else this.goToPage(current + 1);
  }

  /** Scrolls by the given amounts (search results). */
  scrollBy(dx: number, dy: number): void {
    if (!this.surface) return;
    this.surface.scrollTo(this.surface.scrollLeft + dx, this.surface.scrollTop + dy);
    this.updateRanges();
  }

  /** Stops listening to the surface and drops pending frames; attach() starts again. */
  detach(): void {
    if (this.wheelFrame !== null) this.frames.cancel(this.wheelFrame);
    if (this.scrollFrame !== null) this.frames.cancel(this.scrollFrame);
    this.wheelFrame = null;
    this.scrollFrame = null;
    this.wheelFactor = 1;
    this.surface = null;
  }

  // --- internals ---------------------------------------------------------------------------------

  private scroll(): { left: number; top: number } {
    return { left: this.surface?.scrollLeft ?? 0, top: this.surface?.scrollTop ?? 0 };
  }

  /**
   * The current entry at its fraction, placed at the top centre. When it is gone the nearest
   * survivor takes its place; when a later change (undo) brings it back while that survivor is
   * still current, the view returns to it.
   */
  private editAnchor(old: readonly ViewPage<Entry>[], pages: readonly ViewPage<Entry>[]): ViewAnchor | null {
    const ids = pages.map((p) => p.id);
    const lost = this.lost;
    this.lost = null;
    if (lost && lost.shownId === this.currentId) {
      const back = ids.indexOf(lost.id);
      if (back >= 0) return { page: back, fx: 0.5, fy: lost.fy, screenX: this.width / 2, screenY: 0 };
    }
    const target = entryAnchorAfterEdit(
      old.map((p) => p.id),
      ids,
      this.currentId,
      this.currentIndex,
    );
    if (!target) return null;
    if (!target.same && this.currentId !== null) {
      this.lost = { id: this.currentId, fy: this.currentFy, shownId: ids[target.index] };
    }
    return {
      page: target.index,
      fx: 0.5,
      fy: target.same ? this.currentFy : 0,
      screenX: this.width / 2,
      screenY: 0,
    };
  }

  private changeZoom(mode: ZoomMode, scale: number, point?: { x: number; y: number }): void {
    const at = point ?? { x: this.width / 2, y: this.height / 2 };
    const anchor = this.viewportKnown ? anchorAt(this.layout, this.scroll(), at.x, at.y) : null;
    this.mode = mode;
    this.scale = scale;
    this.relayout(anchor);
  }

  private currentZoom(): number {
    const sizes = this.pages.map((p) => p.size);
    const initial = Math.min(this.initialIndex ?? 0, Math.max(sizes.length - 1, 0));
    return zoomForMode({
      mode: this.mode,
      scale: this.scale,
      sizes,
      viewportWidth: this.width,
      viewportHeight: this.height,
      referenceWidth: this.referenceWidth ?? sizes[initial]?.width ?? 0,
    });
  }

  private relayout(anchor: ViewAnchor | null): void {
    this.layout = computeLayout(
      this.pages.map((p) => p.size),
      this.currentZoom(),
      this.width,
    );
    const surface = this.surface;
    if (surface && this.viewportKnown) {
      surface.setContentSize(this.layout.contentWidth, this.layout.contentHeight);
      const target = anchor && scrollForAnchor(this.layout, anchor);
      if (target) surface.scrollTo(target.left, target.top);
    }
    this.publishState({ zoom: this.layout.zoom, zoomMode: this.mode, pageCount: this.pages.length });
    this.updateRanges(true);
  }

  /** The first layout with a known viewport: restores the reading position once. */
  private firstLayout(): void {
    this.relayout(null);
    const surface = this.surface;
    if (this.restored || !surface) return;
    this.restored = true;
    const top = restoredScrollTop(this.layout, this.options.initial);
    const left = (this.layout.contentWidth - this.width) / 2;
    surface.scrollTo(left, top ?? surface.scrollTop);
    this.updateRanges(true);
  }

  private updateRanges(force = false): void {
    const surface = this.surface;
    const ranges =
      surface && this.viewportKnown
        ? computeRanges(this.layout, surface.scrollTop, this.height)
        : null;
    if (ranges && surface) {
      const index = ranges.current;
      this.currentIndex = index;
      this.currentId = this.pages[index].id;
      const height = this.layout.heights[index];
      this.currentFy = height > 0 ? (surface.scrollTop - this.layout.tops[index]) / height : 0;
      this.publishState({ page: index + 1 });
      if (this.restored) {
        this.options.onPosition?.(positionOf(this.layout, index, surface.scrollTop, this.mode));
      }
    } else if (this.pages.length === 0) {
      this.publishState({ page: 0 });
    }
    if (force || !sameRanges(ranges, this.ranges)) {
      this.ranges = ranges;
      this.notify();
    }
  }
}

function sameRanges(a: Ranges | null, b: Ranges | null): boolean {
  if (a === null || b === null) return a === b;
  return (
    a.current === b.current &&
    a.visible.first === b.visible.first &&
    a.visible.last === b.visible.last &&
    a.mounted.first === b.mounted.first &&
    a.mounted.last === b.mounted.last
  );
}


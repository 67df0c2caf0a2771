// One mounted page: its canvas, its text overlay, the layers others put on it, and its failure notice.
import { memo, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import type { TextLayerTask } from "../engine/types";
import { applySearchHighlights } from "./highlight";
import { CANVAS_FADE_MS, DARK_PAGE_BACKGROUND, DARK_PAGE_FILTER, RENDER_FAILED_TEXT } from "./constants";
import type { EditableDocument } from "../document/editableDocument";
import type { PageRef } from "../document/pageRef";
import type { TileHighlights } from "./searchGroups";
import { RenderScaleFollower, RenderStarter } from "./tileTiming";
import { useDevicePixelRatio } from "./useDevicePixelRatio";

/** What a layer drawn over a page (markup, editors) is told about that page. */
export interface PageLayerContext {
  readonly pageNumber: number;
  readonly entry: PageRef;
  /** Tile size in CSS pixels. */
  readonly width: number;
  readonly height: number;
  /** CSS pixels per PDF point. */
  readonly cssScale: number;
}

export interface PageTileProps {
  readonly doc: EditableDocument;
  readonly entry: PageRef;
  readonly pageNumber: number;
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
  readonly cssScale: number;
  readonly visible: boolean;
  readonly darkPages: boolean;
  readonly hideMarkup: boolean;
  /** File annotations drawn by the markup layer instead of the bitmap. */
  readonly hidden?: ReadonlySet<string>;
  readonly highlights: TileHighlights | null;
  readonly onCurrentMatch?: (element: HTMLElement, navSeq: number) => void;
  /** Called when a render of this tile has ended with a picture or a failure (not a cancel). */
  readonly onPictureSettled?: () => void;
  readonly renderLayers?: (context: PageLayerContext) => ReactNode;
}

/**
 * Fades the canvas in over CANVAS_FADE_MS counted from `since` (the document timeline's clock, which
 * performance.now() shares): from when its picture was ready, not from the next frame, so a frame
 * that comes late shows the picture as far faded in as that time allows instead of beginning at
 * nothing and spending another frame.
 */
function fadeIn(canvas: HTMLCanvasElement, since: number): Animation | null {
  if (typeof canvas.animate !== "function") return null;
  const fade = canvas.animate([{ opacity: 0 }, { opacity: 1 }], {
    duration: CANVAS_FADE_MS,
    easing: "ease-out",
    fill: "backwards",
  });
  fade.startTime = since;
  return fade;
}

function isCancellation(error: unknown): boolean {
  return error instanceof Error && error.name === "RenderCancelledError";
}

/** The overlay's elements are sized by this factor, so they follow the layout before a re-render. */
function setOverlayScale(container: HTMLElement | null, cssScale: number): void {
  container?.style.setProperty("--scale-factor", String(cssScale));
}

export const PageTile = memo(function PageTile(props: PageTileProps) {
  const { doc, entry, pageNumber, cssScale, visible, darkPages, hideMarkup, hidden } = props;
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const overlayRef = useRef<HTMLDivElement>(null);
  const pageNumberRef = useRef(pageNumber);
  pageNumberRef.current = pageNumber;
  const visibleRef = useRef(visible);
  visibleRef.current = visible;
  const onSettledRef = useRef(props.onPictureSettled);
  onSettledRef.current = props.onPictureSettled;
  const cssScaleRef = useRef(cssScale);
  cssScaleRef.current = cssScale;

  const [renderScale, setRenderScale] = useState(cssScale);
  const renderScaleRef = useRef(renderScale);
  renderScaleRef.current = renderScale;
  const [follower] = useState(() => new RenderScaleFollower(cssScale, setRenderScale));
  const [starter] = useState(() => new RenderStarter());
  const [shown, setShown] = useState(false);
  const shownRef = useRef(shown);
  shownRef.current = shown;
  /** When the first picture was ready (performance.now()); the fade counts from it. */
  const pictureAtRef = useRef<number | null>(null);
  const fadeRef = useRef<Animation | null>(null);
  const [failed, setFailed] = useState(false);
  const [overlay, setOverlay] = useState<TextLayerTask | null>(null);
  const ratio = useDevicePixelRatio();

  useEffect(() => {
    follower.follow(cssScale);
  }, [follower, cssScale]);
  useEffect(() => () => follower.stop(), [follower]);

  useEffect(() => {
    if (visible) starter.becameVisible();
  }, [starter, visible]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    starter.schedule(() => {
      let cancelled = false;
      let task: { promise: Promise<void>; cancel(): void };
      try {
        // Until its first picture the canvas is hidden, and is drawn on directly.
        task = doc.renderRef(entry, renderScale * ratio, canvas, { drawMarkup: false, hideMarkup, hidden, unseen: !shownRef.current });
      } catch (error) {
        task = { promise: Promise.reject(error), cancel: () => undefined };
      }
      task.promise.then(
        () => {
          if (cancelled) return;
          follower.markRendered();
          pictureAtRef.current ??= performance.now();
          setShown(true);
          setFailed(false);
          onSettledRef.current?.();
        },
        (error: unknown) => {
          if (cancelled || isCancellation(error)) return;
          console.error(`[render] page ${pageNumberRef.current}`, error);
          setFailed(true);
          onSettledRef.current?.();
        },
      );
      return () => {
        cancelled = true;
        task.cancel();
      };
    }, visibleRef.current);
    return () => starter.cancel();
  }, [starter, follower, doc, entry, pageNumber, renderScale, ratio, hidden, hideMarkup]);

  // Before the browser paints the canvas with its class changed, so no frame shows it unfaded.
  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    const since = pictureAtRef.current;
    if (shown && canvas && since !== null) fadeRef.current = fadeIn(canvas, since);
  }, [shown]);

  // Released last, after the render above has been cancelled.
  useEffect(() => {
    const canvas = canvasRef.current;
    return () => {
      // WebKit keeps every animation made by animate() for the document's life, finished or not,
      // and an animation's effect holds its canvas: without this, each tile that ever faded in
      // stayed in memory with its canvas and drawing context.
      const fade = fadeRef.current;
      fadeRef.current = null;
      if (fade) {
        fade.cancel();
        fade.effect = null;
      }
      if (!canvas) return;
      canvas.width = 0;
      canvas.height = 0;
    };
  }, []);

  // The overlay is built once, after the first picture, and then only rescaled.
  useEffect(() => {
    const container = overlayRef.current;
    if (!shown || !container) return;
    let cancelled = false;
    let task: TextLayerTask;
    try {
      task = doc.renderTextLayer(pageNumberRef.current, renderScaleRef.current, container);
    } catch (error) {
      console.error(`[text] page ${pageNumberRef.current}`, error);
      return;
    }
    const builtAt = renderScaleRef.current;
    setOverlayScale(container, cssScaleRef.current);
    task.promise.then(
      () => {
        if (cancelled) return;
        if (renderScaleRef.current !== builtAt) task.update(renderScaleRef.current);
        setOverlayScale(container, cssScaleRef.current);
        setOverlay(task);
      },
      (error: unknown) => {
        if (!cancelled) console.error(`[text] page ${pageNumberRef.current}`, error);
      },
    );
    return () => {
      cancelled = true;
      task.cancel();
      container.replaceChildren();
      setOverlay(null);
    };
  }, [shown, doc]);

  useEffect(() => {
    if (!overlay) return;
    overlay.update(renderScale);
    setOverlayScale(overlayRef.current, cssScaleRef.current);
  }, [overlay, renderScale]);

  useLayoutEffect(() => {
    setOverlayScale(overlayRef.current, cssScale);
  }, [cssScale]);

  const { highlights, onCurrentMatch } = props;
  useEffect(() => {
    if (!overlay || !highlights || highlights.matches.length === 0) return;
    let cancelled = false;
    let remove: (() => void) | null = null;
    doc.getTextContent(pageNumberRef.current).then(
      (text) => {
        if (cancelled) return;
        const applied = applySearchHighlights(text.runs, overlay.runElements, highlights.matches, highlights.current);
        remove = () => applied.remove();
        if (applied.current && highlights.navSeq > 0) onCurrentMatch?.(applied.current, highlights.navSeq);
      },
      (error: unknown) => console.error(`[text] page ${pageNumberRef.current}`, error),
    );
    return () => {
      cancelled = true;
      remove?.();
    };
  }, [doc, overlay, highlights, onCurrentMatch]);

  const layers = props.renderLayers?.({
    pageNumber,
    entry,
    width: props.width,
    height: props.height,
    cssScale,
  });

  return (
    <div
      className="page-tile"
      data-page={pageNumber}
      data-page-id={entry.id}
      style={{
        left: props.left,
        top: props.top,
        width: props.width,
        height: props.height,
        background: darkPages ? DARK_PAGE_BACKGROUND : "#ffffff",
      }}
    >
      <canvas
        ref={canvasRef}
        className={shown ? "page-canvas shown" : "page-canvas"}
        style={{ filter: darkPages ? DARK_PAGE_FILTER : undefined }}
        aria-hidden="true"
      />
      <div ref={overlayRef} className="textLayer page-text" />
      {layers}
      {failed && (
        <div className="page-failed" role="status">
          {RENDER_FAILED_TEXT}
        </div>
      )}
    </div>
  );
});

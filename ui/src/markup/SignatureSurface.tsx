// The drawing surface while a signature is being placed: a faint copy of it follows the pointer,
// standing on the text baseline it would snap to, and a primary press puts it on the page.
import { useEffect, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { TextBaseline } from "../engine";
import { viewRotationOf } from "../document/viewTransform";
import { placeSignature, type Placement } from "../signatures/placement";
import type { FontRegistry } from "../text/fontRegistry";
import { signatureFonts } from "../text/fonts";
import { useFonts } from "../text/useFonts";
import { nextMarkupId } from "./ids";
import { applyMatrix } from "./matrix";
import { MarkupOverlay } from "./MarkupOverlay";
import { viewPointOf, type PageScreen } from "./pointer";
import type { TextDrawing } from "./textDrawing";
import type { Matrix, Point, SignatureArt, SignatureItem } from "./types";

export const PREVIEW_OPACITY = 0.65;

export interface SignatureSurfaceProps {
  readonly art: SignatureArt;
  /** User space to view units. */
  readonly view: Matrix;
  readonly page: PageScreen;
  /** Scales view units to the surface's CSS pixels. */
  readonly cssScale: number;
  /** The page's text baselines, user space; empty until known. */
  readonly baselines: readonly TextBaseline[];
  readonly text?: TextDrawing;
  readonly onPlace: (item: SignatureItem) => void;
}

export function SignatureSurface(props: SignatureSurfaceProps) {
  return props.art.type === "text" ? <TypedSignatureSurface {...props} art={props.art} /> : <PlacementSurface {...props} />;
}

/**
 * Typed art is measured with its fonts: no preview until they are loaded, and a press made before
 * then places the signature as soon as they are.
 */
function TypedSignatureSurface(props: SignatureSurfaceProps & { art: Extract<SignatureArt, { type: "text" }> }) {
  const registry = useFonts(signatureFonts(props.art.font));
  return <PlacementSurface {...props} registry={registry} ready={registry !== undefined} />;
}

function PlacementSurface(props: SignatureSurfaceProps & { registry?: FontRegistry; ready?: boolean }) {
  const { art, view, page, cssScale, baselines, text, onPlace, registry, ready = true } = props;
  const [pointer, setPointer] = useState<Point | null>(null);
  const [pressed, setPressed] = useState<Point | null>(null);

  const placementAt = (point: Point, id: string): Placement | null =>
    ready ? placeSignature(art, point, { view, width: page.viewWidth, height: page.viewHeight }, viewRotationOf(view), id, registry, baselines) : null;

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    const point = viewPointOf(event, event.currentTarget, page);
    if (!ready) {
      setPressed(point);
      return;
    }
    const placement = placementAt(point, nextMarkupId());
    if (placement) onPlace(placement.item);
  };
  useEffect(() => {
    if (!ready || pressed === null) return;
    setPressed(null);
    const placement = placementAt(pressed, nextMarkupId());
    if (placement) onPlace(placement.item);
    // Runs once the fonts arrive for the press that waited for them.
  }, [ready, pressed]);
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => setPointer(viewPointOf(event, event.currentTarget, page));

  const preview = pointer ? placementAt(pointer, "signature-preview") : null;
  const css: Matrix = [view[0] * cssScale, view[1] * cssScale, view[2] * cssScale, view[3] * cssScale, view[4] * cssScale, view[5] * cssScale];
  const width = page.viewWidth * cssScale;
  const height = page.viewHeight * cssScale;
  return (
    <div
      className="markup-surface copy"
      data-tool="signature"
      aria-busy={!ready}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerLeave={() => setPointer(null)}
      onPointerCancel={() => setPointer(null)}
    >
      {preview && (
        <div className="markup-placement-preview" style={{ opacity: PREVIEW_OPACITY }}>
          <MarkupOverlay items={[preview.item]} matrix={css} width={width} height={height} text={text} />
        </div>
      )}
      {preview?.baseline && <SnapLine baseline={preview.baseline} css={css} width={width} height={height} />}
    </div>
  );
}

/** The text baseline a signature snaps onto, drawn across its length. */
function SnapLine({ baseline, css, width, height }: { baseline: TextBaseline; css: Matrix; width: number; height: number }) {
  const from = applyMatrix(css, { x: baseline.x0, y: baseline.y });
  const to = applyMatrix(css, { x: baseline.x1, y: baseline.y });
  return (
    <svg className="markup-overlay" width={width} height={height} aria-hidden="true">
      <line className="markup-snap-line" x1={from.x} y1={from.y} x2={to.x} y2={to.y} />
    </svg>
  );
}

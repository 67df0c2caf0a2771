// A picture of an art scaled to fit an area, centred, its aspect ratio kept; never interactive.
import { useEffect, useMemo, type ReactNode } from "react";
import type { SignatureArt } from "../markup/types";
import { signatureFonts } from "../text/fonts";
import { glyphOutlines } from "../text/glyphOutlines";
import { LINE_HEIGHT_FACTOR, TEXT_PADDING } from "../text/layout";
import { useFonts } from "../text/useFonts";
import { smoothStroke } from "../markup/pathString";
import { naturalSize } from "./naturalSize";

interface Props {
  readonly art: SignatureArt;
  readonly width: number;
  readonly height: number;
}

function PictureArt({ art, w, h }: { art: Extract<SignatureArt, { type: "image" }>; w: number; h: number }) {
  const url = useMemo(() => URL.createObjectURL(new Blob([art.png as BlobPart], { type: "image/png" })), [art.png]);
  useEffect(() => () => URL.revokeObjectURL(url), [url]);
  return <image href={url} x={0} y={0} width={w} height={h} preserveAspectRatio="none" />;
}

export function SignaturePreview({ art, width, height }: Props) {
  const fonts = signatureFonts(art.type === "text" ? art.font : "GreatVibes");
  const registry = useFonts(art.type === "text" ? fonts : []);
  const size = naturalSize(art, registry);
  if (!size || size.width <= 0 || size.height <= 0) {
    return <svg className="signature-preview" width={width} height={height} aria-hidden="true" />;
  }
  const { width: w, height: h } = size;
  let body: ReactNode;
  if (art.type === "image") {
    body = <PictureArt art={art} w={w} h={h} />;
  } else if (art.type === "ink") {
    // Art points run y upward from the bottom-left; the view's y runs down.
    const d = art.strokes.map((s) => smoothStroke(s.map((p) => ({ x: p.x, y: h - p.y })))).join("");
    body = (
      <path d={d} fill="none" stroke={art.color} strokeWidth={art.strokeWidth} strokeLinecap="round" strokeLinejoin="round" />
    );
  } else {
    const textSize = Math.max(1, (h - 2 * TEXT_PADDING) / LINE_HEIGHT_FACTOR);
    // Outlines come in user space (y up) for a box at the origin; flip them into the view.
    const d = glyphOutlines({ rect: { x: 0, y: 0, w, h }, rotation: 0, text: art.text, size: textSize, fonts }, registry) ?? "";
    body = <path d={d} fill={art.color} transform={`matrix(1 0 0 -1 0 ${h})`} />;
  }
  return (
    <svg
      className="signature-preview"
      width={width}
      height={height}
      viewBox={`0 0 ${w} ${h}`}
      preserveAspectRatio="xMidYMid meet"
      aria-hidden="true"
    >
      {body}
    </svg>
  );
}

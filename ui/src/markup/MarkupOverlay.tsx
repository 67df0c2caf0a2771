// The vector drawing of a page's items over the page picture: highlights in a layer that multiplies
// with the page (so dark text stays dark under them), everything else in a layer above, in item order.
import { memo, useEffect, useState, type ReactNode } from "react";
import { boxFrame } from "./boxFrame";
import { renderParts, type RenderPart, type TextPart } from "./renderParts";
import type { TextDrawing } from "./textDrawing";
import type { MarkupItem, Matrix } from "./types";

export interface MarkupOverlayProps {
  readonly items: readonly MarkupItem[];
  /** User space to the overlay's CSS pixels. */
  readonly matrix: Matrix;
  readonly width: number;
  readonly height: number;
  readonly text?: TextDrawing;
}

export function svgMatrix(m: Matrix): string {
  return `matrix(${m.join(" ")})`;
}

export const MarkupOverlay = memo(function MarkupOverlay(props: MarkupOverlayProps) {
  const { items, matrix, width, height, text } = props;
  const [, setFontsLoaded] = useState(0);
  const parts = items.map((item) => ({ item, parts: renderParts(item) }));
  const waiting = new Set<string>();
  const below: ReactNode[] = [];
  const above: ReactNode[] = [];
  for (const { item, parts: list } of parts) {
    const low: ReactNode[] = [];
    const high: ReactNode[] = [];
    list.forEach((part, i) => {
      const node = partNode(part, String(i), text, waiting);
      if (node !== null) (part.type === "path" && part.multiply ? low : high).push(node);
    });
    const group = (nodes: ReactNode[]) => (
      <g key={item.id} data-item-id={item.id} data-kind={item.kind} data-color={item.color} data-origin={item.origin}>
        {nodes}
      </g>
    );
    if (low.length > 0) below.push(group(low));
    if (high.length > 0) above.push(group(high));
  }
  const missing = [...waiting].sort().join(",");
  useEffect(() => {
    if (!text || missing === "") return;
    let live = true;
    text.load(missing.split(",") as TextPart["fonts"]).then(
      () => live && setFontsLoaded((n) => n + 1),
      (error: unknown) => console.error("[markup] fonts", error),
    );
    return () => {
      live = false;
    };
  }, [text, missing]);

  const transform = svgMatrix(matrix);
  return (
    <>
      <svg className="markup-overlay markup-multiply" width={width} height={height} aria-hidden="true">
        <g transform={transform}>{below}</g>
      </svg>
      <svg className="markup-overlay" width={width} height={height} aria-hidden="true">
        <g transform={transform}>{above}</g>
      </svg>
    </>
  );
});

function partNode(part: RenderPart, key: string, text: TextDrawing | undefined, waiting: Set<string>): ReactNode {
  switch (part.type) {
    case "path":
      return <PathNode key={key} part={part} />;
    case "image":
      return <ImageNode key={key} part={part} />;
    case "text": {
      const outline = text?.outlineOf(part) ?? null;
      if (outline === null) {
        part.fonts.forEach((f) => waiting.add(f));
        return null;
      }
      return <path key={key} d={outline} fill={part.color} opacity={part.opacity} />;
    }
  }
}

/** One path part as SVG, in user space. */
export function PathNode({ part, extra }: { part: Extract<RenderPart, { type: "path" }>; extra?: Record<string, unknown> }) {
  return (
    <path
      d={part.d}
      fill={part.fill ?? "none"}
      stroke={part.stroke && part.width > 0 ? part.stroke : "none"}
      strokeWidth={part.width}
      strokeLinecap={part.cap ?? "butt"}
      strokeLinejoin="round"
      opacity={part.opacity}
      {...extra}
    />
  );
}

function ImageNode({ part }: { part: Extract<RenderPart, { type: "image" }> }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    const made = URL.createObjectURL(new Blob([new Uint8Array(part.png)], { type: "image/png" }));
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [part.png]);
  if (!url) return null;
  const frame = boxFrame(part.rect, part.rotation);
  return (
    <image
      href={url}
      x={0}
      y={0}
      width={frame.W}
      height={frame.H}
      preserveAspectRatio="none"
      opacity={part.opacity}
      transform={svgMatrix(frame.toUser)}
    />
  );
}


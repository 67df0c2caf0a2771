// Transparent shapes that pick items and the file's own markup annotations under the pointer.
import type { PointerEvent as ReactPointerEvent } from "react";
import { boundingBox } from "./geometry";
import { renderParts } from "./renderParts";
import type { FileAnnotation, MarkupItem, Quad } from "./types";

/** Extra reach around thin shapes, in screen pixels. */
const SLOP = 5;

export interface HitTargetsProps {
  readonly items: readonly MarkupItem[];
  readonly files: readonly FileAnnotation[];
  /** Screen pixels per user unit. */
  readonly pixelsPerUnit: number;
  readonly onItemDown: (item: MarkupItem, event: ReactPointerEvent<SVGElement>) => void;
  readonly onFileDown: (file: FileAnnotation, event: ReactPointerEvent<SVGElement>) => void;
  readonly onDoubleClick?: (item: MarkupItem) => void;
}

const quadPoints = (q: Quad) => `${q[0]},${q[1]} ${q[2]},${q[3]} ${q[6]},${q[7]} ${q[4]},${q[5]}`;

export function HitTargets({ items, files, pixelsPerUnit, onItemDown, onFileDown, onDoubleClick }: HitTargetsProps) {
  const slop = SLOP / (pixelsPerUnit > 0 ? pixelsPerUnit : 1);
  return (
    <>
      {files.map((file) => (
        <rect
          key={`f${file.ref}`}
          className="markup-hit fill"
          data-file-ref={file.ref}
          x={file.rect.x}
          y={file.rect.y}
          width={file.rect.w}
          height={file.rect.h}
          fill="transparent"
          onPointerDown={(event) => onFileDown(file, event)}
        />
      ))}
      {items.map((item) => {
        const common = {
          className: "markup-hit",
          "data-item-id": item.id,
          onPointerDown: (event: ReactPointerEvent<SVGElement>) => onItemDown(item, event),
          onDoubleClick: () => onDoubleClick?.(item),
        };
        switch (item.kind) {
          case "highlight":
          case "underline":
          case "strikeout":
            return (
              <g key={item.id} {...common} className="markup-hit fill">
                {item.quads.map((q, i) => (
                  <polygon key={i} points={quadPoints(q)} fill="transparent" />
                ))}
              </g>
            );
          case "note":
          case "freetext":
          case "signature": {
            const b = boundingBox(item);
            return <rect key={item.id} {...common} className="markup-hit fill" x={b.x} y={b.y} width={b.w} height={b.h} fill="transparent" />;
          }
          default: {
            const width = "strokeWidth" in item ? item.strokeWidth : 0;
            const filled = item.kind === "square" || item.kind === "circle" ? item.fill !== null : false;
            return (
              <path
                key={item.id}
                {...common}
                className={filled ? "markup-hit fill" : "markup-hit stroke"}
                d={renderParts(item).map((p) => (p.type === "path" ? p.d : "")).join("")}
                fill="transparent"
                stroke="transparent"
                strokeWidth={width + 2 * slop}
                strokeLinecap="round"
                strokeLinejoin="round"
              />
            );
          }
        }
      })}
    </>
  );
}

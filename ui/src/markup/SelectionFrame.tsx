// The frame and handles around the selected item, in the page's CSS pixels.
import type { PointerEvent as ReactPointerEvent } from "react";
import { handlePoint, handlesOf, viewBox, type EdgeHandle, type Handle } from "./editing";
import { applyMatrix } from "./matrix";
import type { MarkupItem, Matrix, Rotation } from "./types";

const PAD = 3;
const HANDLE = 7;

const CURSORS: Record<EdgeHandle, string> = {
  n: "ns-resize",
  s: "ns-resize",
  e: "ew-resize",
  w: "ew-resize",
  nw: "nwse-resize",
  se: "nwse-resize",
  ne: "nesw-resize",
  sw: "nesw-resize",
};

export interface SelectionFrameProps {
  readonly item: MarkupItem;
  /** User space to CSS pixels. */
  readonly css: Matrix;
  readonly viewRotation: Rotation;
  readonly onHandleDown?: (handle: Handle, event: ReactPointerEvent<SVGElement>) => void;
}

export function SelectionFrame({ item, css, viewRotation, onHandleDown }: SelectionFrameProps) {
  const scale = Math.hypot(css[0], css[1]);
  const grow = ("strokeWidth" in item ? item.strokeWidth / 2 : 0) * scale + PAD;
  const box = viewBox(item, css);
  const framed = { x: box.x - grow, y: box.y - grow, w: box.w + 2 * grow, h: box.h + 2 * grow };
  const handles = handlesOf(item, viewRotation);
  return (
    <g className="markup-selection">
      <rect
        className="markup-frame"
        x={framed.x}
        y={framed.y}
        width={framed.w}
        height={framed.h}
        strokeDasharray={item.kind === "line" ? "3 3" : undefined}
      />
      {handles.map((handle) => {
        const down = (event: ReactPointerEvent<SVGElement>) => onHandleDown?.(handle, event);
        if (handle === "from" || handle === "to") {
          if (item.kind !== "line") return null;
          const p = applyMatrix(css, item[handle]);
          return (
            <circle key={handle} className="markup-handle" data-handle={handle} cx={p.x} cy={p.y} r={HANDLE / 2} style={{ cursor: "crosshair" }} onPointerDown={down} />
          );
        }
        const p = handlePoint(framed, handle);
        return (
          <rect
            key={handle}
            className="markup-handle"
            data-handle={handle}
            x={p.x - HANDLE / 2}
            y={p.y - HANDLE / 2}
            width={HANDLE}
            height={HANDLE}
            style={{ cursor: CURSORS[handle] }}
            onPointerDown={down}
          />
        );
      })}
    </g>
  );
}

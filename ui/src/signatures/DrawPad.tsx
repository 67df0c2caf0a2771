// The drawing pad: pointer strokes in pad units (460 × 150, y down), drawn smoothed as they grow.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { Point } from "../markup/types";
import { INK_STROKE_WIDTH } from "./inkArt";
import { smoothStroke } from "../markup/pathString";

export const PAD_WIDTH = 460;
export const PAD_HEIGHT = 150;

interface Props {
  readonly strokes: readonly (readonly Point[])[];
  readonly color: string;
  readonly onStrokes: (strokes: readonly (readonly Point[])[]) => void;
}

export function DrawPad({ strokes, color, onStrokes }: Props) {
  const [current, setCurrent] = useState<Point[] | null>(null);
  const pointer = useRef<number | null>(null);
  const padPoint = (event: PointerEvent | ReactPointerEvent, box: DOMRect): Point => ({
    x: ((event.clientX - box.left) * PAD_WIDTH) / box.width,
    y: ((event.clientY - box.top) * PAD_HEIGHT) / box.height,
  });

  const down = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (pointer.current !== null) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    pointer.current = event.pointerId;
    setCurrent([padPoint(event, event.currentTarget.getBoundingClientRect())]);
  };
  const move = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (pointer.current !== event.pointerId) return;
    const box = event.currentTarget.getBoundingClientRect();
    const native = event.nativeEvent;
    const events = typeof native.getCoalescedEvents === "function" ? native.getCoalescedEvents() : [];
    const added = (events.length > 0 ? events : [native]).map((e) => padPoint(e, box));
    setCurrent((points) => (points ? [...points, ...added] : points));
  };
  const up = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (pointer.current !== event.pointerId) return;
    pointer.current = null;
    if (current) onStrokes([...strokes, current]);
    setCurrent(null);
  };
  const cancel = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (pointer.current !== event.pointerId) return;
    pointer.current = null;
    setCurrent(null);
  };

  const shown = current ? [...strokes, current] : strokes;
  return (
    <div className="draw-pad">
      <svg
        role="img"
        aria-label="Draw your signature here"
        viewBox={`0 0 ${PAD_WIDTH} ${PAD_HEIGHT}`}
        preserveAspectRatio="none"
        onPointerDown={down}
        onPointerMove={move}
        onPointerUp={up}
        onPointerCancel={cancel}
      >
        <line x1={24} x2={436} y1={116} y2={116} stroke="#c8c8c8" strokeWidth={1} />
        {shown.map((stroke, i) => (
          <path
            key={i}
            d={smoothStroke(stroke)}
            fill="none"
            stroke={color}
            strokeWidth={INK_STROKE_WIDTH}
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        ))}
      </svg>
      {shown.length === 0 && <span className="draw-pad-hint">Sign here with the mouse, pen or finger</span>}
    </div>
  );
}

// The drawing surface over a page while a pointer tool other than Signature is active: it captures
// the pointer, so a stroke that leaves the page keeps drawing, and shows the item live as it is drawn.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { viewRotationOf } from "../document/viewTransform";
import { dragEnd, inkStroke, newTextBoxView, type DragShape } from "./drawing";
import { nextMarkupId } from "./ids";
import { applyMatrix, boxOfPoints, invertMatrix, mapRect } from "./matrix";
import { PathNode, svgMatrix } from "./MarkupOverlay";
import { coalescedPoints, viewPointOf, type PageScreen } from "./pointer";
import { renderParts } from "./renderParts";
import { NOTE_COLOR, type MarkupTool, type MarkupToolState } from "./toolState";
import type { FreeTextItem, MarkupItem, Matrix, Point, Rect } from "./types";

export interface ToolSurfaceProps {
  readonly tool: MarkupTool;
  readonly settings: MarkupToolState;
  /** User space to view units. */
  readonly view: Matrix;
  readonly page: PageScreen;
  /** Scales view units to the surface's CSS pixels. */
  readonly cssScale: number;
  readonly userUnit: number;
  readonly onItem: (item: MarkupItem, gesture: "shape" | "ink" | "note") => void;
  /** A new, empty text box to open in the text box editor; it joins the page only with text. */
  readonly onTextBox: (item: FreeTextItem) => void;
}

interface Gesture {
  readonly pointerId: number;
  readonly start: Point;
  readonly points: Point[];
  current: Point;
  shift: boolean;
}

const isShape = (tool: MarkupTool): tool is DragShape => tool === "square" || tool === "circle" || tool === "line" || tool === "arrow";

/** The item a gesture makes with the current settings, or null when the tool makes none. */
export function gestureItem(tool: MarkupTool, settings: MarkupToolState, g: Gesture, view: Matrix, page: PageScreen, userUnit: number, id: string): MarkupItem | null {
  const toUser = invertMatrix(view);
  const common = { id, color: settings.color, opacity: 1 };
  if (tool === "text") {
    const rect = mapRect(toUser, newTextBoxView(g.start, g.current, settings.fontSize, userUnit, page.viewWidth));
    const rotation = viewRotationOf(view);
    return { ...common, kind: "freetext", rect, text: "", fontSize: settings.fontSize, ...(rotation === 0 ? {} : { rotation }) };
  }
  if (tool === "ink") {
    const stroke = inkStroke(g.points.map((p) => applyMatrix(toUser, p)));
    return { ...common, kind: "ink", strokes: [stroke], strokeWidth: settings.strokeWidth };
  }
  if (!isShape(tool)) return null;
  const end = dragEnd(tool, g.start, g.current, g.shift, userUnit);
  if (tool === "line" || tool === "arrow") {
    return {
      ...common,
      kind: "line",
      from: applyMatrix(toUser, g.start),
      to: applyMatrix(toUser, end),
      strokeWidth: settings.strokeWidth,
      arrow: tool === "arrow",
    };
  }
  const rect = mapRect(toUser, boxOfPoints([g.start, end]));
  return { ...common, kind: tool, rect, strokeWidth: settings.strokeWidth, fill: null };
}

export function ToolSurface(props: ToolSurfaceProps) {
  const { tool, settings, view, page, cssScale, userUnit, onItem, onTextBox } = props;
  const gesture = useRef<Gesture | null>(null);
  const [preview, setPreview] = useState<MarkupItem | null>(null);
  const frame = useRef(0);

  const schedulePreview = () => {
    if (frame.current !== 0) return;
    // One preview per display frame, however many events arrive in between.
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      const g = gesture.current;
      setPreview(g ? gestureItem(tool, settings, g, view, page, userUnit, "preview") : null);
    });
  };

  const end = (commit: boolean) => {
    const g = gesture.current;
    gesture.current = null;
    cancelAnimationFrame(frame.current);
    frame.current = 0;
    setPreview(null);
    if (!commit || !g) return;
    const item = gestureItem(tool, settings, g, view, page, userUnit, nextMarkupId());
    if (item?.kind === "freetext") onTextBox(item);
    else if (item) onItem(item, tool === "ink" ? "ink" : "shape");
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || gesture.current) return;
    event.preventDefault();
    event.stopPropagation();
    const point = viewPointOf(event, event.currentTarget, page);
    if (tool === "note") {
      const at = applyMatrix(invertMatrix(view), point);
      onItem({ id: nextMarkupId(), kind: "note", color: NOTE_COLOR, opacity: 1, at, text: "" }, "note");
      return;
    }
    if (tool !== "ink" && tool !== "text" && !isShape(tool)) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    gesture.current = { pointerId: event.pointerId, start: point, points: [point], current: point, shift: event.shiftKey };
    schedulePreview();
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    if (!g || g.pointerId !== event.pointerId) return;
    const points = coalescedPoints(event.nativeEvent, event.currentTarget, page);
    g.points.push(...points);
    g.current = points[points.length - 1];
    g.shift = event.shiftKey;
    schedulePreview();
  };

  const onPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    if (!g || g.pointerId !== event.pointerId) return;
    const point = viewPointOf(event, event.currentTarget, page);
    if (point.x !== g.current.x || point.y !== g.current.y) g.points.push(point);
    g.current = point;
    g.shift = event.shiftKey;
    end(true);
  };

  const onPointerCancel = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (gesture.current?.pointerId === event.pointerId) end(false);
  };

  const cursor = tool === "text" ? " text" : tool === "note" ? " copy" : "";
  const css: Matrix = [view[0] * cssScale, view[1] * cssScale, view[2] * cssScale, view[3] * cssScale, view[4] * cssScale, view[5] * cssScale];
  return (
    <div
      className={`markup-surface${cursor}`}
      data-tool={tool}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerCancel}
      onLostPointerCapture={onPointerCancel}
    >
      {preview && (
        <svg className="markup-overlay" width="100%" height="100%" aria-hidden="true">
          {preview.kind === "freetext" ? (
            <PreviewBox box={mapRect(css, preview.rect)} />
          ) : (
            <g transform={svgMatrix(css)}>
              {renderParts(preview).map((part, i) => (part.type === "path" ? <PathNode key={i} part={part} /> : null))}
            </g>
          )}
        </svg>
      )}
    </div>
  );
}

/** A text box being drawn: its outline, dashed, in screen pixels. */
function PreviewBox({ box }: { box: Rect }) {
  return <rect className="markup-preview-box" x={box.x} y={box.y} width={box.w} height={box.h} />;
}

// The 6 px handle on the sidebar's right edge: drag with the left button to resize, double click
// for the default width.
import { useRef } from "react";
import { clampWidth, DEFAULT_WIDTH } from "./sidebarState";

export interface ResizeHandleProps {
  readonly width: number;
  setWidth(width: number): void;
}

export function ResizeHandle({ width, setWidth }: ResizeHandleProps) {
  const start = useRef<{ pointerId: number; x: number; width: number } | null>(null);
  return (
    <div
      className="sidebar-resize"
      role="separator"
      aria-orientation="vertical"
      aria-label="Resize sidebar"
      aria-valuenow={width}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        start.current = { pointerId: event.pointerId, x: event.clientX, width };
        event.currentTarget.setPointerCapture(event.pointerId);
      }}
      onPointerMove={(event) => {
        const s = start.current;
        if (!s || s.pointerId !== event.pointerId) return;
        setWidth(clampWidth(s.width + event.clientX - s.x));
      }}
      onPointerUp={() => {
        start.current = null;
      }}
      onPointerCancel={() => {
        start.current = null;
      }}
      onDoubleClick={() => setWidth(DEFAULT_WIDTH)}
    />
  );
}

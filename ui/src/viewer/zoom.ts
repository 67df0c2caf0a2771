// Zoom arithmetic: the zoom of each mode, the step ladder and the wheel factor.
import type { ZoomMode } from "../session/viewerState";
import {
  FIT_PAGE_VERTICAL_MARGIN,
  HORIZONTAL_MARGIN,
  MAX_AUTO_ZOOM,
  MAX_ZOOM,
  MIN_ZOOM,
  POINTS_TO_CSS,
  STEP_TOLERANCE,
  WHEEL_DELTA_LIMIT,
  WHEEL_LINE_UNITS,
  WHEEL_ZOOM_RATE,
  ZOOM_STEPS,
} from "./constants";

export interface Size {
  readonly width: number;
  readonly height: number;
}

export interface ZoomInputs {
  readonly mode: ZoomMode;
  /** The scale used by "custom". */
  readonly scale: number;
  /** Page sizes in points. */
  readonly sizes: readonly Size[];
  readonly viewportWidth: number;
  readonly viewportHeight: number;
  /** Width in points of the page "auto" fits. */
  readonly referenceWidth: number;
}

export function clampZoom(zoom: number): number {
  if (!Number.isFinite(zoom)) return 1;
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
}

function fitWidth(viewportWidth: number, pageWidth: number): number {
  return (viewportWidth - HORIZONTAL_MARGIN) / (pageWidth * POINTS_TO_CSS);
}

/** The zoom a mode gives for the current pages and viewport. */
export function zoomForMode(inputs: ZoomInputs): number {
  const { mode, sizes, viewportWidth, viewportHeight } = inputs;
  if (mode === "custom" || sizes.length === 0 || viewportWidth <= 0) return clampZoom(inputs.scale);
  if (mode === "auto") {
    return clampZoom(Math.min(fitWidth(viewportWidth, inputs.referenceWidth), MAX_AUTO_ZOOM));
  }
  const widest = Math.max(...sizes.map((s) => s.width));
  const byWidth = fitWidth(viewportWidth, widest);
  if (mode === "fit-width") return clampZoom(byWidth);
  const tallest = Math.max(...sizes.map((s) => s.height));
  const byHeight = (viewportHeight - FIT_PAGE_VERTICAL_MARGIN) / (tallest * POINTS_TO_CSS);
  return clampZoom(Math.min(byWidth, byHeight));
}

/** The first step above the zoom (beyond the tolerance), or the largest zoom. */
export function zoomInStep(zoom: number): number {
  return ZOOM_STEPS.find((step) => step > zoom + STEP_TOLERANCE) ?? MAX_ZOOM;
}

/** The last step below the zoom (beyond the tolerance), or the smallest zoom. */
export function zoomOutStep(zoom: number): number {
  return [...ZOOM_STEPS].reverse().find((step) => step < zoom - STEP_TOLERANCE) ?? MIN_ZOOM;
}

/** DOM WheelEvent.deltaMode for lines. */
export const WHEEL_DELTA_LINE = 1;

/** The factor one wheel event multiplies the pending zoom factor by. */
export function wheelZoomFactor(deltaY: number, deltaMode: number): number {
  const units = deltaMode === WHEEL_DELTA_LINE ? deltaY * WHEEL_LINE_UNITS : deltaY;
  const d = Math.min(WHEEL_DELTA_LIMIT, Math.max(-WHEEL_DELTA_LIMIT, units));
  return Math.exp(-d * WHEEL_ZOOM_RATE);
}

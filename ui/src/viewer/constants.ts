// Fixed numbers of the page view. Lengths are CSS pixels unless named otherwise.

/** CSS pixels per PDF point at zoom 1. */
export const POINTS_TO_CSS = 96 / 72;

export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 8;
/** "auto" never enlarges beyond this. */
export const MAX_AUTO_ZOOM = 1.25;

export const ZOOM_STEPS: readonly number[] = [
  0.1, 0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5, 6.4, 8,
];
/** A zoom this close to a step counts as being on it. */
export const STEP_TOLERANCE = 0.005;

export const SPACE_ABOVE = 24;
export const PAGE_GAP = 16;
export const SPACE_BELOW = 24;
/** Both sides together. */
export const HORIZONTAL_MARGIN = 56;
export const FIT_PAGE_VERTICAL_MARGIN = 48;
/** Going to a page leaves this much of the gap above it in view. */
export const GO_TO_OFFSET = 12;
/** stepPage(-1) counts the viewport as "at the page" within this distance. */
export const STEP_TOLERANCE_PX = 2;

export const PREFETCH_RENDER_DELAY_MS = 90;
export const ZOOM_RERENDER_DELAY_MS = 160;
export const CANVAS_FADE_MS = 120;

export const WHEEL_ZOOM_RATE = 0.0022;
export const WHEEL_DELTA_LIMIT = 100;
export const WHEEL_LINE_UNITS = 33;
/** Smaller zoom differences from the wheel are dropped. */
export const WHEEL_ZOOM_EPSILON = 0.0001;

export const SEARCH_SCROLL_MARGIN = 80;

export const DARK_PAGE_BACKGROUND = "#151515";
export const DARK_PAGE_FILTER = "invert(0.92) hue-rotate(180deg)";

export const RENDER_FAILED_TEXT = "This page could not be displayed.";

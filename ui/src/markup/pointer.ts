// Pointer positions on a page: screen pixels to page view units.
import type { Point } from "./types";

export interface PageScreen {
  /** The page's size in view units (CSS pixels at zoom 1). */
  readonly viewWidth: number;
  readonly viewHeight: number;
}

/** The pointer in view units of the page whose on-screen box is `element`'s. */
export function viewPointOf(event: { clientX: number; clientY: number }, element: Element, page: PageScreen): Point {
  const box = element.getBoundingClientRect();
  const sx = box.width > 0 ? page.viewWidth / box.width : 1;
  const sy = box.height > 0 ? page.viewHeight / box.height : 1;
  return { x: (event.clientX - box.left) * sx, y: (event.clientY - box.top) * sy };
}

/** Every position a pointer move carries, coalesced intermediate events included. */
export function coalescedPoints(event: PointerEvent, element: Element, page: PageScreen): Point[] {
  const events = typeof event.getCoalescedEvents === "function" ? event.getCoalescedEvents() : [];
  return (events.length > 0 ? events : [event]).map((e) => viewPointOf(e, element, page));
}

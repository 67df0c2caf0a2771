// Reordering by drag: a press on a thumbnail becomes a drag after 5 px; each animation frame then
// scrolls the list near its edges and places the insertion bar; the release moves the pages.
import { useCallback, useEffect, useRef, useState } from "react";
import type { PageSelection as PageSelectionValue } from "../document/selection";
import {
  autoScrollStep,
  BADGE_OFFSET_X,
  BADGE_OFFSET_Y,
  clampInside,
  passedThreshold,
} from "./dragMath";
import { dragSet } from "./selectionRules";

interface Session {
  readonly pointerId: number;
  readonly pressed: string;
  readonly ids: ReadonlySet<string>;
  readonly startX: number;
  readonly startY: number;
  x: number;
  y: number;
  active: boolean;
  cancelled: boolean;
  frame: number | null;
  gap: number | null;
  readonly detach: () => void;
}

export interface DragOptions {
  readonly listRef: React.RefObject<HTMLElement | null>;
  readonly badgeRef: React.RefObject<HTMLElement | null>;
  getSelection(): PageSelectionValue;
  setSelection(selection: PageSelectionValue): void;
  /** The gap under a window point, or null outside the list. */
  gapAt(x: number, y: number): number | null;
  showGap(gap: number | null): void;
  move(ids: ReadonlySet<string>, gap: number): void;
}

export interface DragView {
  readonly ids: ReadonlySet<string>;
  readonly x: number;
  readonly y: number;
}

export interface DragControls {
  /** The pages being dragged and where the pointer was when the drag started, or null. */
  readonly dragging: DragView | null;
  /** Call from a pointerdown on a thumbnail. */
  press(event: React.PointerEvent, pageId: string): void;
  /** True once for the click that ends a drag; that click must be ignored. */
  consumeClick(): boolean;
}

export function useThumbnailDrag(options: DragOptions): DragControls {
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const session = useRef<Session | null>(null);
  const suppressClick = useRef(false);
  const [dragging, setDragging] = useState<DragView | null>(null);

  const finish = useCallback((s: Session) => {
    if (s.frame !== null) cancelAnimationFrame(s.frame);
    s.frame = null;
    s.detach();
    if (session.current === s) session.current = null;
    setDragging(null);
    optionsRef.current.showGap(null);
  }, []);

  const gapForPointer = (s: Session): number | null => {
    const list = optionsRef.current.listRef.current;
    if (!list) return null;
    const rect = list.getBoundingClientRect();
    return optionsRef.current.gapAt(rect.left + 1, clampInside(s.y, rect.top, rect.bottom));
  };

  const frame = (s: Session) => {
    s.frame = null;
    if (!s.active || session.current !== s) return;
    const list = optionsRef.current.listRef.current;
    if (list) {
      const rect = list.getBoundingClientRect();
      const step = autoScrollStep(s.y, rect.top, rect.bottom);
      if (step !== 0) list.scrollTop += step;
    }
    s.gap = gapForPointer(s);
    optionsRef.current.showGap(s.gap);
    s.frame = requestAnimationFrame(() => frame(s));
  };

  const placeBadge = (s: Session) => {
    const badge = optionsRef.current.badgeRef.current;
    if (!badge) return;
    badge.style.transform = `translate(${s.x + BADGE_OFFSET_X}px, ${s.y + BADGE_OFFSET_Y}px)`;
  };

  const start = (s: Session) => {
    s.active = true;
    const o = optionsRef.current;
    const selection = o.getSelection();
    if (!selection.ids.has(s.pressed)) {
      o.setSelection({ ids: new Set([s.pressed]), anchor: s.pressed });
    }
    setDragging({ ids: s.ids, x: s.x, y: s.y });
    try {
      // Capture keeps the moves and the release coming when the pointer leaves the window.
      o.listRef.current?.setPointerCapture(s.pointerId);
    } catch {
      // Without capture the window listeners still follow the pointer inside the window.
    }
    s.frame = requestAnimationFrame(() => frame(s));
  };

  const press = (event: React.PointerEvent, pageId: string) => {
    if (event.button !== 0 || event.shiftKey || event.ctrlKey || event.metaKey) return;
    if (session.current) finish(session.current);
    suppressClick.current = false;
    const list = optionsRef.current.listRef.current;
    const pointerId = event.pointerId;

    const onMove = (e: PointerEvent) => {
      if (e.pointerId !== pointerId) return;
      const s = session.current;
      if (!s || s.cancelled) return;
      s.x = e.clientX;
      s.y = e.clientY;
      if (!s.active && passedThreshold(s.x - s.startX, s.y - s.startY)) start(s);
      if (s.active) placeBadge(s);
    };
    const onUp = (e: PointerEvent) => {
      if (e.pointerId !== pointerId) return;
      const s = session.current;
      if (!s) return;
      if (s.active || s.cancelled) suppressClick.current = true;
      if (s.active && !s.cancelled) {
        s.x = e.clientX;
        s.y = e.clientY;
        const gap = gapForPointer(s) ?? s.gap;
        finish(s);
        if (gap !== null) optionsRef.current.move(s.ids, gap);
        return;
      }
      finish(s);
    };
    const onCancel = (e: PointerEvent) => {
      if (e.pointerId !== pointerId || !session.current) return;
      finish(session.current);
    };
    const onKey = (e: KeyboardEvent) => {
      const s = session.current;
      if (e.key !== "Escape" || !s || !s.active || s.cancelled) return;
      e.preventDefault();
      e.stopPropagation();
      // The session stays until the button is released, so that release is not taken as a click.
      s.cancelled = true;
      s.active = false;
      if (s.frame !== null) cancelAnimationFrame(s.frame);
      s.frame = null;
      setDragging(null);
      optionsRef.current.showGap(null);
    };

    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    window.addEventListener("pointercancel", onCancel);
    window.addEventListener("keydown", onKey, true);
    session.current = {
      pointerId,
      pressed: pageId,
      ids: dragSet(optionsRef.current.getSelection(), pageId),
      startX: event.clientX,
      startY: event.clientY,
      x: event.clientX,
      y: event.clientY,
      active: false,
      cancelled: false,
      frame: null,
      gap: null,
      detach: () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
        window.removeEventListener("pointercancel", onCancel);
        window.removeEventListener("keydown", onKey, true);
        try {
          if (list?.hasPointerCapture(pointerId)) list.releasePointerCapture(pointerId);
        } catch {
          // The list may already be gone.
        }
      },
    };
  };

  const consumeClick = () => {
    const ignore = suppressClick.current;
    suppressClick.current = false;
    return ignore;
  };

  useEffect(
    () => () => {
      if (session.current) finish(session.current);
    },
    [finish],
  );

  return { dragging, press, consumeClick };
}

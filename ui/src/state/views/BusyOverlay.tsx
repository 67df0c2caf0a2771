import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { useStore } from "../useStore";
import { useMessages } from "./MessagesContext";

/** Marks every other top-level element inert while `overlay` is shown; answers the undo. */
function isolate(overlay: HTMLElement): () => void {
  const others = [...document.body.children].filter(
    (el): el is HTMLElement => el instanceof HTMLElement && el !== overlay && !el.inert,
  );
  for (const el of others) el.inert = true;
  return () => {
    for (const el of others) el.inert = false;
  };
}

export function BusyOverlay() {
  const { busy, choice, busyBlocksInput } = useMessages();
  const { message } = useStore(busy);
  useStore(choice);
  const ref = useRef<HTMLDivElement>(null);
  const shown = busyBlocksInput();

  useEffect(() => {
    const overlay = ref.current;
    if (!shown || !overlay) return;
    const restore = isolate(overlay);
    overlay.focus();
    return restore;
  }, [shown]);

  if (!shown || message === null) return null;
  return createPortal(
    <div
      ref={ref}
      className="busy-overlay"
      role="alertdialog"
      aria-modal="true"
      aria-busy="true"
      aria-label={message}
      tabIndex={-1}
    >
      <div className="busy-box">
        <div className="spinner" aria-hidden="true" />
        <div className="busy-message">{message}</div>
      </div>
    </div>,
    document.body,
  );
}

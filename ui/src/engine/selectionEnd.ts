// Mouse selection over the text overlay: while the button is down, the end-of-content block covers
// the whole overlay right after the run the selection reaches, so a pointer over the empty space
// between runs keeps the selection at that run instead of losing or jumping it.
const SELECTING = "data-selecting";

/** Where the block goes: after the run holding the selection's moving end, or before it when the selection runs backwards. */
function placeEnd(container: HTMLElement, end: HTMLElement): void {
  const selection = container.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0 || !selection.focusNode) return;
  let run: Node | null = selection.focusNode;
  if (run.nodeType === Node.TEXT_NODE) run = run.parentNode;
  while (run && run.parentNode !== container) run = run.parentNode;
  if (!run || run === end) return;
  const range = selection.getRangeAt(0);
  const backwards = !selection.isCollapsed && range.startContainer === selection.focusNode && range.startOffset === selection.focusOffset;
  const before = backwards ? run : run.nextSibling;
  if (before !== end) container.insertBefore(end, before);
}

/** Follows mouse selections that start in `container`; answers the function that stops it. */
export function followSelectionEnd(container: HTMLElement): () => void {
  const doc = container.ownerDocument;
  const view = doc.defaultView ?? window;
  let stopPress: (() => void) | null = null;

  const onDown = (event: PointerEvent) => {
    if (event.button !== 0 || stopPress) return;
    const end = container.querySelector<HTMLElement>(":scope > .endOfContent");
    if (!end) return;
    container.setAttribute(SELECTING, "");
    const onChange = () => placeEnd(container, end);
    const onUp = () => {
      stopPress?.();
      // Back at the end, under the runs, once the selection is made.
      container.removeAttribute(SELECTING);
      container.append(end);
    };
    doc.addEventListener("selectionchange", onChange);
    view.addEventListener("pointerup", onUp, true);
    view.addEventListener("pointercancel", onUp, true);
    stopPress = () => {
      doc.removeEventListener("selectionchange", onChange);
      view.removeEventListener("pointerup", onUp, true);
      view.removeEventListener("pointercancel", onUp, true);
      stopPress = null;
    };
  };

  container.addEventListener("pointerdown", onDown);
  return () => {
    container.removeEventListener("pointerdown", onDown);
    stopPress?.();
  };
}

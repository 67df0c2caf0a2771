// The seam through which page pictures get their markup drawn on a canvas. Whoever creates a
// document hands it the markup layer's canvas drawing (EditableDocumentOptions.paintMarkup).
import type { Matrix, MarkupItem } from "../markup/types";

/** Paints items onto a canvas whose base picture is done; `matrix` maps user space to pixels. */
export type MarkupPainter = (
  context: CanvasRenderingContext2D,
  items: readonly MarkupItem[],
  matrix: Matrix,
) => Promise<void> | void;

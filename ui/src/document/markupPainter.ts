// The seam through which page pictures get their markup drawn on a canvas. The markup layer
// registers its canvas drawing here; a document can also be given its own painter.
import type { Matrix, MarkupItem } from "../markup/types";

/** Paints items onto a canvas whose base picture is done; `matrix` maps user space to pixels. */
export type MarkupPainter = (
  context: CanvasRenderingContext2D,
  items: readonly MarkupItem[],
  matrix: Matrix,
) => Promise<void> | void;

let registered: MarkupPainter | null = null;

export function registerMarkupPainter(painter: MarkupPainter | null): void {
  registered = painter;
}

export function registeredMarkupPainter(): MarkupPainter | null {
  return registered;
}

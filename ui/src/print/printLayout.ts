// Pure decisions of the print flow: the dialog's orientation preset, the picture scale of the
// web view's print path, and the progress dialog's texts.
import type { PageSize } from "../engine/types";

/** Pixels a page picture may have; larger pages are drawn at a lower resolution. */
export const MAX_PRINT_PIXELS = 40_000_000;
export const PRINT_DPI = 300;

/** Landscape when at least half of the pages are wider than tall (a tie counts as landscape). */
export function presetLandscape(sizes: readonly PageSize[]): boolean {
  if (sizes.length === 0) return false;
  const upright = sizes.filter((size) => size.height >= size.width).length;
  return upright * 2 <= sizes.length;
}

/** Scale from points to picture pixels: 300 dpi, reduced so the picture stays within the cap. */
export function printScale(size: PageSize): number {
  const scale = PRINT_DPI / 72;
  const pixels = size.width * scale * (size.height * scale);
  return pixels > MAX_PRINT_PIXELS ? scale * Math.sqrt(MAX_PRINT_PIXELS / pixels) : scale;
}

export type Orientation = "landscape" | "portrait";

export function sheetOrientation(size: PageSize): Orientation {
  return size.width > size.height ? "landscape" : "portrait";
}

/** CSS pixels per inch. */
const CSS_DPI = 96;

/**
 * The style of the sheets laid out for a known paper (sizes in inches as the paper lies): each
 * sheet is one paper, and the page box has the paper's size and no margin of its own. The web
 * view's print cuts pages of whole CSS pixels, with the height taken from the width and the
 * paper's proportions, so a sheet of the paper's exact size would spill a sliver onto a second,
 * blank page: the width is rounded down to whole pixels and the height derived from it the same
 * way, less one pixel for rounding.
 */
export function paperLayout(paper: { readonly widthIn: number; readonly heightIn: number }): {
  readonly orientation: Orientation;
  readonly properties: Readonly<Record<string, string>>;
  readonly pageRule: string;
} {
  const width = Math.floor(paper.widthIn * CSS_DPI);
  const height = Math.floor((width * paper.heightIn) / paper.widthIn) - 1;
  return {
    orientation: sheetOrientation({ width: paper.widthIn, height: paper.heightIn }),
    properties: { "--print-sheet-width": `${width}px`, "--print-sheet-height": `${height}px` },
    pageRule: `@page { size: ${paper.widthIn}in ${paper.heightIn}in; margin: 0; }`,
  };
}

export type PrintPhase = "preparing" | "printing";

export interface PrintProgress {
  readonly active: boolean;
  readonly phase: PrintPhase;
  readonly done: number;
  readonly total: number;
}

export const IDLE_PROGRESS: PrintProgress = { active: false, phase: "preparing", done: 0, total: 0 };

export interface ProgressTexts {
  readonly label: string;
  readonly title: string;
  readonly detail: string;
  readonly percent: number;
}

export function progressTexts(progress: PrintProgress): ProgressTexts {
  const printing = progress.phase === "printing";
  return {
    label: printing ? "Printing" : "Preparing to print",
    title: printing ? "Printing…" : "Preparing to print…",
    detail: printing && progress.done === 0 ? "Sending to the printer" : `Page ${progress.done} of ${progress.total}`,
    percent: progress.total === 0 ? 0 : Math.round((progress.done / progress.total) * 100),
  };
}

// Page sizes before every page has been loaded: a page not measured yet is laid out with the size
// of the nearest measured page before it, since a document's pages mostly come in runs of one size.
import type { PageSize } from "./types";

/** Used only when no page at all has been measured. */
export const LETTER_SIZE: PageSize = { width: 612, height: 792 };

export function estimatedSizes(measured: readonly (PageSize | undefined)[]): PageSize[] {
  const firstKnown = measured.find((size) => size !== undefined) ?? LETTER_SIZE;
  const sizes: PageSize[] = [];
  let last = firstKnown;
  for (let i = 0; i < measured.length; i++) {
    last = measured[i] ?? last;
    sizes.push(last);
  }
  return sizes;
}

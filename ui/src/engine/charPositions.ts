// Per-character glyph positions of a text item in user space, for measuring text selections.
import type { RawTextItem } from "./textItems";

/**
 * For each character of the run string, where its glyph starts and ends (x0, x1 pairs in user
 * space); null when the run string is not the item's own or the item has no usable boxes.
 */
export function charPositions(item: RawTextItem, runStr: string): number[] | null {
  const boxes = item.charBoxes;
  const t = item.transform;
  if (!boxes || runStr !== item.str || boxes.length !== 2 * runStr.length) return null;
  if (!(t[0] > 0) || Math.abs(t[1]) > 1e-6 * t[0] || Math.abs(t[2]) > 1e-6 * t[0]) return null;
  return boxes.map((f) => t[4] + f * item.width);
}

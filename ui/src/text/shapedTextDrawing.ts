// Text parts drawn as glyph outlines, for the markup views (page overlay, thumbnails, canvas).
import type { FontId } from "./fonts";
import { glyphOutlines, type TextPartGeometry } from "./glyphOutlines";
import { loadFonts } from "./textService";

export const shapedTextDrawing = {
  /** The part's outlines in user space, or null while its fonts are not loaded. */
  outlineOf(part: TextPartGeometry): string | null {
    return glyphOutlines(part) ?? null;
  },
  async load(fonts: readonly FontId[]): Promise<void> {
    await loadFonts(fonts);
  },
};

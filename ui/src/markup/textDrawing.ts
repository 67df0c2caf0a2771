// The seam to text layout: how text parts become filled glyph outlines. The text area provides an
// implementation; without one, or while a part's fonts are not loaded, a text part draws nothing.
import type { FontId } from "./fonts";
import type { TextPart } from "./renderParts";

export interface TextDrawing {
  /** The part's glyph outlines as a user-space path string, or null while its fonts are not loaded. */
  outlineOf(part: TextPart): string | null;
  /** Loads the fonts; resolves once `outlineOf` can answer for parts that use them. */
  load(fonts: readonly FontId[]): Promise<void>;
}

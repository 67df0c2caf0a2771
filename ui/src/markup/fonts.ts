// Font ids in fallback order for the text parts of text boxes and typed signatures.
import type { SignatureFont } from "./types";

export type FontId =
  | "NotoSans"
  | "NotoSansArabic"
  | "NotoSansCoptic"
  | "Amiri"
  | "ArefRuqaa"
  | "Caveat"
  | "GreatVibes";

export const TEXT_BOX_FONTS: readonly FontId[] = ["NotoSans", "NotoSansArabic", "NotoSansCoptic"];

const SIGNATURE_STYLES: ReadonlySet<string> = new Set<SignatureFont>(["GreatVibes", "Caveat", "ArefRuqaa", "Amiri"]);

/** The style's font (GreatVibes for an unknown style), then the fallbacks, without repeats. */
export function signatureFonts(style: string): readonly FontId[] {
  const first = (SIGNATURE_STYLES.has(style) ? style : "GreatVibes") as FontId;
  return [...new Set<FontId>([first, "ArefRuqaa", ...TEXT_BOX_FONTS])];
}

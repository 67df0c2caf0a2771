// The fonts that ship with the UI for shaped text, and the fallback lists text parts name.
import { signatureFonts, TEXT_BOX_FONTS, type FontId } from "../markup/fonts";
import type { SignatureFont } from "../markup/types";

export { signatureFonts, TEXT_BOX_FONTS, type FontId };

export interface FontFile {
  /** The font file's name among the UI's text assets. */
  readonly file: string;
  /** The PostScript name a saved PDF gives the embedded font. */
  readonly postScriptName: string;
}

export const FONT_TABLE: Readonly<Record<FontId, FontFile>> = {
  NotoSans: { file: "NotoSans-Regular.ttf", postScriptName: "NotoSans-Regular" },
  NotoSansArabic: { file: "NotoSansArabic-Regular.ttf", postScriptName: "NotoSansArabic-Regular" },
  NotoSansCoptic: { file: "NotoSansCoptic-Regular.ttf", postScriptName: "NotoSansCoptic-Regular" },
  GreatVibes: { file: "GreatVibes-Regular.ttf", postScriptName: "GreatVibes-Regular" },
  Caveat: { file: "Caveat-Regular.ttf", postScriptName: "Caveat-Regular" },
  ArefRuqaa: { file: "ArefRuqaa-Regular.ttf", postScriptName: "ArefRuqaa-Regular" },
  Amiri: { file: "Amiri-Regular.ttf", postScriptName: "Amiri-Regular" },
};

export const FONT_IDS = Object.keys(FONT_TABLE) as readonly FontId[];

export const SIGNATURE_STYLES: readonly SignatureFont[] = ["GreatVibes", "Caveat", "ArefRuqaa", "Amiri"];

export function isSignatureFont(value: unknown): value is SignatureFont {
  return typeof value === "string" && (SIGNATURE_STYLES as readonly string[]).includes(value);
}

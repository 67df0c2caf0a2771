import { beforeAll, describe, expect, it } from "vitest";
import { fontPerUnit } from "./fontChoice";
import type { FontRegistry } from "./fontRegistry";
import { TEXT_BOX_FONTS, type FontId } from "./fonts";
import { allFonts } from "./testing/nodeFonts";

// Latin maps ASCII and U+0301; Arabic maps its letters, digits, space and U+064E; Coptic maps its
// letters, space and U+0305.
const COVERAGE: Record<string, (cp: number) => boolean> = {
  NotoSans: (cp) => cp < 0x80 || cp === 0x301,
  NotoSansArabic: (cp) => (cp >= 0x600 && cp <= 0x6ff) || cp === 0x20 || (cp >= 0x30 && cp <= 0x39),
  NotoSansCoptic: (cp) => (cp >= 0x2c80 && cp <= 0x2cff) || cp === 0x20 || cp === 0x305,
};
const maps = (font: FontId, cp: number) => COVERAGE[font](cp);
const short = (ids: FontId[]) => ids.map((id) => ({ NotoSans: "L", NotoSansArabic: "A", NotoSansCoptic: "C" })[id as string]).join("");

describe("font per unit", () => {
  it.each([
    ["Latin stays Latin", "ab", "LL"],
    ["a space keeps the font before it", "a ⲁ b", "LLCCL"],
    ["a mark the font maps stays with its Coptic letter", "ⲁ\u0305", "CC"],
    ["a mark the font lacks goes to the first font that has it", "ⲁ\u0301", "CL"],
    ["a mark no font has stays after its letter", "ⲁ\u0302", "CC"],
    ["digits after Arabic stay Arabic", "ب12", "AAA"],
    ["a Latin letter after Arabic leaves it", "بa", "AL"],
    ["a symbol no font has falls back to the first font", "ⲁ☃", "CL"],
    ["both halves of a pair share one font", "ⲁ\u{1F600}", "CLL"],
  ])("%s", (_name, text, expected) => {
    expect(short(fontPerUnit(text, TEXT_BOX_FONTS, maps))).toBe(expected);
  });

  describe("with the shipped fonts", () => {
    let registry: FontRegistry;
    beforeAll(async () => {
      registry = await allFonts();
    });

    it("draws Coptic inside Latin with the Coptic font, its combining overline included", () => {
      expect(registry.maps("NotoSans", 0x305)).toBe(true); // the Latin font has the mark too
      expect(short(fontPerUnit("ab ⲓ\u0305ⲥ cd", TEXT_BOX_FONTS, registry.maps))).toBe("LLLCCCCLL");
    });
  });
});

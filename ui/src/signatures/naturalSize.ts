// The size in points at which an art is placed and previewed.
import type { SignatureArt } from "../markup/types";
import type { FontRegistry } from "../text/fontRegistry";
import { measureTypedSignature } from "../text/layout";

export const TYPED_SIGNATURE_SIZE = 36;

/** Drawn art: its box; pictures: pixels at 96 per inch; typed: measured at 36 pt once its fonts are loaded. */
export function naturalSize(art: SignatureArt, registry?: FontRegistry): { width: number; height: number } | undefined {
  switch (art.type) {
    case "ink":
      return { width: art.w, height: art.h };
    case "image":
      return { width: art.w * 0.75, height: art.h * 0.75 };
    case "text":
      return registry ? measureTypedSignature(registry, art.text, art.font, TYPED_SIGNATURE_SIZE) : undefined;
  }
}

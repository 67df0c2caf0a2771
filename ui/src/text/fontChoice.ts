// Which font of a fallback list draws each UTF-16 unit.
import { bidiClasses, codePointAtUnit, type BidiClass } from "./bidi";
import type { FontId } from "./fonts";

/** Whether a font maps a code point. */
export type CoverageTest = (font: FontId, codePoint: number) => boolean;

// Units of these classes keep the previous unit's font when it can draw them, so spaces, digits and
// punctuation inside a run of one script do not break it into pieces.
const STAYING: ReadonlySet<BidiClass> = new Set(["NSM", "WS", "ON", "EN", "AN", "CS", "ES", "ET"]);

export function fontPerUnit(
  text: string,
  fonts: readonly FontId[],
  maps: CoverageTest,
  classes: readonly BidiClass[] = bidiClasses(text),
): FontId[] {
  const out: FontId[] = new Array(text.length);
  let previous: FontId | undefined;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xdc00 && unit <= 0xdfff && i > 0) {
      const high = text.charCodeAt(i - 1);
      if (high >= 0xd800 && high <= 0xdbff) {
        out[i] = out[i - 1];
        continue;
      }
    }
    const cp = codePointAtUnit(text, i);
    const cls = classes[i];
    let chosen: FontId | undefined;
    if (previous !== undefined && STAYING.has(cls) && maps(previous, cp)) chosen = previous;
    chosen ??= fonts.find((f) => maps(f, cp));
    if (chosen === undefined && cls === "NSM" && previous !== undefined) chosen = previous;
    chosen ??= fonts[0];
    out[i] = chosen;
    previous = chosen;
  }
  return out;
}

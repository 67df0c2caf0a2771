// The writer's dependencies in the running program: the markup model's geometry, the text layer's
// fonts, layout and outlines, and the subsetting module from the text assets.
import { boxFrame } from "../markup/boxFrame";
import { boundingBox } from "../markup/geometry";
import { fontIdsNeeded, renderParts } from "../markup/renderParts";
import { FONT_TABLE, glyphOutlines, layoutText, loadFonts, textAssets, type FontId, type FontRegistry } from "../text";
import type { LoadedFont, MarkupGeometry, PlacedGlyph, TextPart, WriterDeps, WriterText } from "./deps";
import { createSubsetter } from "./subset";

export const markupGeometry: MarkupGeometry = { renderParts, boundingBox, boxFrame, fontIds: fontIdsNeeded };

/** Glyphs grouped into lines by their baseline, in layout order. */
function linesOf(glyphs: readonly PlacedGlyph[]): PlacedGlyph[][] {
  const lines: PlacedGlyph[][] = [];
  for (const glyph of glyphs) {
    const line = lines[lines.length - 1];
    if (line && line[0].y === glyph.y) line.push(glyph);
    else lines.push([glyph]);
  }
  return lines;
}

/** The text layer for one build: the registry its fonts were loaded into serves layout and outlines. */
function writerText(): WriterText {
  let registry: FontRegistry | null = null;
  const loaded = (): FontRegistry => {
    if (!registry) throw new Error("The fonts of the text were not loaded");
    return registry;
  };
  return {
    async loadFonts(ids) {
      const fontIds = ids as readonly FontId[];
      registry = await loadFonts(fontIds);
      const fonts = new Map<string, LoadedFont>();
      for (const id of fontIds) {
        const font = loaded().font(id);
        fonts.set(id, {
          id,
          bytes: font.bytes,
          postscriptName: FONT_TABLE[id].postScriptName,
          unitsPerEm: font.unitsPerEm,
          ascender: font.ascender,
          descender: font.descender,
          advance: (gid) => font.font.glyphHAdvance(gid),
        });
      }
      return fonts;
    },
    layout(part: TextPart) {
      const frame = boxFrame(part.rect, part.rotation);
      const { glyphs } = layoutText(loaded(), part.text, part.size, frame.W, part.fonts);
      return linesOf(glyphs);
    },
    outlinePath(part: TextPart) {
      return glyphOutlines(part, loaded()) ?? "";
    },
  };
}

// One subsetter for the program's life: its module is loaded at first use and kept.
const subset = createSubsetter(() => textAssets().subsetWasm());

export function appWriterDeps(): WriterDeps {
  return { markup: markupGeometry, text: writerText(), subset };
}

// A stand-in for the text layer in writer tests: system Noto fonts shaped with harfbuzz, one line,
// Arabic runs in the Arabic font and everything else in the Latin one.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import * as hb from "harfbuzzjs";
import type { LoadedFont, PlacedGlyph, TextPart, WriterText } from "../deps";
import { createSubsetter } from "../subset";

const FILES: Record<string, string> = {
  NotoSans: "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
  NotoSansArabic: "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
};

const fonts = new Map<string, { bytes: Uint8Array; font: hb.Font; upem: number }>();

function fontOf(id: string) {
  let entry = fonts.get(id);
  if (!entry) {
    // Signature fonts are not on the test machine; their ids get the Latin font.
    const bytes = readFileSync(FILES[id] ?? FILES.NotoSans);
    const face = new hb.Face(new hb.Blob(bytes), 0);
    entry = { bytes, font: new hb.Font(face), upem: face.upem };
    fonts.set(id, entry);
  }
  return entry;
}

const isArabic = (c: string) => /[\u0600-\u06ff]/.test(c);

function layout(part: TextPart): PlacedGlyph[][] {
  const runs = part.text.match(/[\u0600-\u06ff ]*[\u0600-\u06ff]|[^\u0600-\u06ff]+/g) ?? [];
  const glyphs: PlacedGlyph[] = [];
  let x = 2;
  for (const run of runs) {
    const id = isArabic(run) ? "NotoSansArabic" : "NotoSans";
    const { font, upem } = fontOf(id);
    const buffer = new hb.Buffer();
    buffer.addText(run);
    buffer.guessSegmentProperties();
    hb.shape(font, buffer);
    const scale = part.size / upem;
    for (const g of buffer.getGlyphInfosAndPositions()) {
      const next = buffer.getGlyphInfosAndPositions().map((o) => o.cluster).filter((c) => c > g.cluster);
      const end = next.length ? Math.min(...next) : run.length;
      glyphs.push({ font: id, gid: g.codepoint, text: run.slice(g.cluster, end), x: x + (g.xOffset ?? 0) * scale, y: part.size });
      x += (g.xAdvance ?? 0) * scale;
    }
  }
  return [glyphs];
}

export const testText: WriterText = {
  async loadFonts(ids) {
    const out = new Map<string, LoadedFont>();
    for (const id of ids) {
      const { bytes, font, upem } = fontOf(id);
      out.set(id, {
        id,
        bytes,
        postscriptName: `${id}-Regular`,
        unitsPerEm: upem,
        ascender: 1069,
        descender: -293,
        advance: (gid) => font.glyphHAdvance(gid),
      });
    }
    return out;
  },
  layout,
  // Each glyph becomes a small box: enough to show that letters are drawn as filled paths.
  outlinePath(part) {
    return layout(part)[0]
      .map((g) => `M${part.rect.x + g.x} ${part.rect.y + 2}h${part.size / 2}v${part.size}h${-part.size / 2}Z`)
      .join("");
  },
};

const require = createRequire(import.meta.url);
export const testSubset = createSubsetter(async () => readFileSync(require.resolve("harfbuzzjs/dist/harfbuzz-subset.wasm")));

// Layout of a 2000-character text box mixing Arabic, Latin and numbers, with its fonts loaded:
// bidirectional levels, font choice, shaping, line breaking and placement. Beside it, HarfBuzz
// shaping the same text once as a single buffer, in the same run.

import { it } from "vitest";
import { layoutText } from "../../src/text/layout";
import { TEXT_BOX_FONTS } from "../../src/text/fonts";
import { allFonts } from "../../src/text/testing/nodeFonts";
import { median, report } from "./report";

const RUNS = Number(process.env.RUNS ?? 5);
const REPEATS = 50;
const SENTENCE = "مرحبا بكم في Korvia Viewer، الإصدار 2025 يدعم النص العربي والـ Latin معاً. ";

function mixedText(length: number): string {
  let text = "";
  while (text.length < length) text += SENTENCE;
  return text.slice(0, length);
}

it("lays out a 2000-character mixed Arabic and Latin text box", async () => {
  const registry = await allFonts();
  const text = mixedText(2000);
  const hb = registry.hb;
  const arabic = registry.font("NotoSansArabic").font;
  const ours: number[] = [];
  const shapeOnly: number[] = [];
  layoutText(registry, text, 12, 400, TEXT_BOX_FONTS); // warm-up
  for (let run = 0; run < RUNS; run++) {
    let started = performance.now();
    for (let i = 0; i < REPEATS; i++) layoutText(registry, text, 12, 400, TEXT_BOX_FONTS);
    ours.push((performance.now() - started) / REPEATS);
    started = performance.now();
    for (let i = 0; i < REPEATS; i++) {
      const buffer = new hb.Buffer();
      buffer.addText(text);
      buffer.guessSegmentProperties();
      hb.shape(arabic, buffer);
      buffer.getGlyphInfos();
      buffer.getGlyphPositions();
    }
    shapeOnly.push((performance.now() - started) / REPEATS);
  }
  report({
    name: "text-box layout 2000 chars ms",
    samples: ours,
    digits: 2,
    beside: { "one HarfBuzz buffer": median(shapeOnly), ratio: median(ours) / median(shapeOnly) },
    target: { compare: "<=", limit: 5 },
  });
});

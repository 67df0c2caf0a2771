// Layout of a 2000-character text box mixing Arabic, Latin and numbers, with its fonts loaded:
// bidirectional levels, font choice, shaping, line breaking and placement. Beside it, HarfBuzz
// shaping the same text once as a single buffer, in the same run. Two figures: a first layout with
// no run shaped before, and the layout again after one more character is typed at the end (the
// editor lays out on every key press), which reshapes only the runs that changed. The text repeats
// one sentence, so even a first layout reuses the runs shaped for its earlier copies.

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
  const first: number[] = [];
  const typed: number[] = [];
  const shapeOnly: number[] = [];
  layoutText(registry, text, 12, 400, TEXT_BOX_FONTS); // warm-up
  for (let run = 0; run < RUNS; run++) {
    let spent = 0;
    for (let i = 0; i < REPEATS; i++) {
      registry.shaped.clear();
      const started = performance.now();
      layoutText(registry, text, 12, 400, TEXT_BOX_FONTS);
      spent += performance.now() - started;
    }
    first.push(spent / REPEATS);
    spent = 0;
    for (let i = 0; i < REPEATS; i++) {
      registry.shaped.clear();
      layoutText(registry, text, 12, 400, TEXT_BOX_FONTS);
      const started = performance.now();
      layoutText(registry, text + (i % 2 === 0 ? "x" : "\u0628"), 12, 400, TEXT_BOX_FONTS);
      spent += performance.now() - started;
    }
    typed.push(spent / REPEATS);
    const started = performance.now();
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
  const hbMedian = median(shapeOnly);
  for (const [what, samples] of [["first layout", first], ["after a key press", typed]] as const) {
    report({
      name: `text-box layout 2000 chars, ${what} ms`,
      samples,
      digits: 2,
      beside: { "one HarfBuzz buffer": hbMedian, ratio: median(samples) / hbMedian },
      target: { compare: "<=", limit: 5 },
    });
  }
});

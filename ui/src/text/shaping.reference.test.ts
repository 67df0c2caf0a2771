// Our runs against HarfBuzz's own command-line shaper on the same font files: for each run, the
// glyph ids and advances must be what `hb-shape` gives for that run with the same context.
import { execFileSync } from "node:child_process";
import { beforeAll, describe, expect, it } from "vitest";
import type { FontRegistry } from "./fontRegistry";
import { TEXT_BOX_FONTS } from "./fonts";
import { shapeParagraph } from "./shaping";
import { allFonts, fontPath } from "./testing/nodeFonts";

interface HbGlyph {
  g: number;
  ax: number;
}

function hbShape(file: string, text: string, before: string, after: string, rtl: boolean): [number, number][] {
  const out = execFileSync(
    "hb-shape",
    [
      "--no-glyph-names",
      "--output-format=json",
      `--direction=${rtl ? "rtl" : "ltr"}`,
      `--text-before=${before}`,
      `--text-after=${after}`,
      file,
      text,
    ],
    { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] },
  );
  return (JSON.parse(out) as HbGlyph[]).map((g) => [g.g, g.ax]);
}

let registry: FontRegistry;
beforeAll(async () => {
  registry = await allFonts();
});

describe("shaping matches hb-shape", () => {
  it.each([
    ["Arabic", "مرحبا بالعالم"],
    ["Arabic with marks and a lam-alef ligature", "بِسْمِ اللَّهِ الرَّحْمَٰنِ"],
    ["Arabic with a Latin word and a number", "مرحبا Korvia 2025 بك"],
    ["Arabic with Arabic-Indic digits and punctuation", "العدد ١٢٣، والنسبة 45%؟"],
    ["Latin with Arabic inside", "The word سلام means peace."],
    ["Coptic", "ⲡⲓⲛⲟⲩϯ ⲡⲉ"],
    ["Coptic inside Latin", "abc ⲁⲅⲓⲟⲥ def"],
    ["Coptic with a combining overline", "ⲓ̅ⲥ̅ ⲡⲭ̅ⲥ̅"],
  ])("%s", (_name, text) => {
    const size = 1000;
    const shaped = shapeParagraph(registry, text, size, TEXT_BOX_FONTS);
    expect(shaped.runs.length).toBeGreaterThan(0);
    for (const run of shaped.runs) {
      const upem = registry.font(run.font).unitsPerEm;
      const ours = run.glyphs.map((g) => [g.gid, Math.round((g.advance * upem) / size)]);
      const reference = hbShape(
        fontPath(run.font),
        text.slice(run.start, run.end),
        text.slice(0, run.start),
        text.slice(run.end),
        run.level % 2 === 1,
      );
      expect({ run: text.slice(run.start, run.end), font: run.font, glyphs: ours }).toEqual({
        run: text.slice(run.start, run.end),
        font: run.font,
        glyphs: reference,
      });
    }
  });
});

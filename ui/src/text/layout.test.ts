import { beforeAll, describe, expect, it } from "vitest";
import type { FontRegistry } from "./fontRegistry";
import { layoutText, measureTypedSignature, visualOrder } from "./layout";
import { allFonts } from "./testing/nodeFonts";

let registry: FontRegistry;
beforeAll(async () => {
  registry = await allFonts();
});

// Noto Sans: 1000 units per em, ascender 1069, descender -293; "a" advances 561, "b" 615,
// space 260. At 14 pt the baseline offset is 14 × (1.069 + (1.35 − 1.362) / 2) = 14.882.
const BASELINE_14 = 14.882;

describe("layout", () => {
  it("lays out \"abc\" at 14 pt as one line 22.9 high", () => {
    const layout = layoutText(registry, "abc", 14, 200);
    expect(layout.lines).toBe(1);
    expect(layout.height).toBeCloseTo(22.9, 9);
    expect(layout.glyphs.map((g) => g.text).join("")).toBe("abc");
    expect(layout.glyphs[0]).toMatchObject({ font: "NotoSans", x: 2 });
    expect(layout.glyphs[0].y).toBeCloseTo(2 + BASELINE_14, 9);
    expect(layout.glyphs[1].x).toBeCloseTo(2 + 7.854, 9);
  });

  it.each([
    ["an empty text", "", 1],
    ["an empty line in the middle", "a\n\nb", 3],
    ["CR LF, CR and LF", "a\r\nb\rc\nd", 4],
  ])("counts %s as lines of their own", (_name, text, lines) => {
    const layout = layoutText(registry, text, 14, 200);
    expect(layout.lines).toBe(lines);
    expect(layout.height).toBeCloseTo(4 + lines * 18.9, 9);
    const last = layout.glyphs.at(-1);
    if (last) expect(last.y).toBeCloseTo(2 + (lines - 1) * 18.9 + BASELINE_14, 9);
  });

  it("wraps without counting the space at the end of a line", () => {
    // "aaa" is 23.562 wide and "aaa b" 35.812: a 40-point box (36 inside) wraps after "aaa".
    const layout = layoutText(registry, "aaa bbb", 14, 40);
    expect(layout.lines).toBe(2);
    expect(layout.contentWidth).toBeCloseTo(3 * 8.61, 9);
    expect(layout.glyphs.filter((g) => g.y > 20).map((g) => g.text).join("")).toBe("bbb");
  });

  it("right-aligns an Arabic sentence and keeps the Latin word and number reading left to right", () => {
    const text = "مرحبا Korvia 2025 بك";
    const layout = layoutText(registry, text, 14, 300);
    expect(layout.lines).toBe(1);
    const right = Math.max(...layout.glyphs.map((g) => g.x + g.advance));
    expect(right).toBeCloseTo(298, 6);
    const visual = layout.glyphs.map((g) => g.text).join("");
    // Arabic words run right to left, so read left to right the last word comes first, and the
    // nested Latin word and number keep their own order.
    expect(visual).toBe("كب Korvia 2025 ابحرم");
    const xs = layout.glyphs.map((g) => g.x);
    expect(xs).toEqual([...xs].sort((a, b) => a - b));
  });

  it("starts a right-to-left paragraph at the left edge when the width is unbounded", () => {
    const layout = layoutText(registry, "مرحبا", 14, Infinity);
    expect(Math.min(...layout.glyphs.map((g) => g.x))).toBeCloseTo(2, 9);
  });

  it("breaks a long Arabic word between clusters, never inside the lam-alef ligature", () => {
    const layout = layoutText(registry, "لالالالا", 14, 10);
    expect(layout.lines).toBe(4);
    for (const glyph of layout.glyphs.filter((g) => g.text !== "")) expect(glyph.text).toBe("لا");
  });

  it("keeps a combining mark on the line of its letter", () => {
    const layout = layoutText(registry, "ⲁ\u0305ⲁ\u0305ⲁ\u0305", 14, 10);
    expect(layout.lines).toBe(3);
    expect(layout.glyphs.filter((g) => g.text !== "").map((g) => g.text)).toEqual(["ⲁ\u0305", "ⲁ\u0305", "ⲁ\u0305"]);
    expect(new Set(layout.glyphs.map((g) => g.font))).toEqual(new Set(["NotoSansCoptic"]));
  });

  it("measures a typed signature on one line", () => {
    const size = measureTypedSignature(registry, "Ann", "Caveat", 36);
    expect(size.height).toBeCloseTo(36 * 1.35 + 4, 9);
    const layout = layoutText(registry, "Ann", 36, Infinity, ["Caveat"]);
    expect(size.width).toBeCloseTo(layout.contentWidth + 4, 9);
    expect(size.width).toBeGreaterThan(30);
  });
});

describe("visual order of pieces", () => {
  const order = (levels: number[]) => visualOrder(levels.map((level, i) => ({ level, i }))).map((p) => p.i);
  it.each([
    [[0, 0, 0], [0, 1, 2]],
    [[0, 1, 1, 0], [0, 2, 1, 3]],
    [[1, 2, 2, 1], [3, 1, 2, 0]],
    [[1, 2, 1], [2, 1, 0]],
    [[2, 2], [0, 1]],
  ])("levels %j", (levels, expected) => {
    expect(order(levels)).toEqual(expected);
  });
});

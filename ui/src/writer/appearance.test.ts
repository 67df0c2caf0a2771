import { describe, expect, test } from "vitest";
import { pathAppearance } from "./appearance";
import { toUnicodeCMap } from "./fonts";
import { colorText, num, pdfTimestamp } from "./format";
import { pathOperators } from "./pathOperators";

describe("number format", () => {
  test.each([
    [-0.0004, "0"],
    [12.34567, "12.346"],
    [-0, "0"],
    [3.5, "3.5"],
    [2.0, "2"],
    [-1.23449, "-1.234"],
    [1e-7, "0"],
    [100000, "100000"],
  ])("%s is written %s", (value, text) => expect(num(value)).toBe(text));

  test("colours and timestamps", () => {
    expect(colorText("#ffd400")).toBe("1 0.831 0");
    expect(colorText("#3a3a3a")).toBe("0.227 0.227 0.227");
    expect(pdfTimestamp(new Date(Date.UTC(2026, 2, 14, 9, 30, 5)))).toBe("D:20260314093005Z");
  });
});

describe("path strings", () => {
  test("relative moves, curves and closing", () => {
    expect(pathOperators("M10 20h5v-4l-1 -1ZL0 0").ops).toEqual(["10 20 m", "15 20 l", "15 16 l", "14 15 l", "h", "0 0 l"]);
    // M then bare pairs are lines.
    expect(pathOperators("M1 2 3 4 5 6").ops).toEqual(["1 2 m", "3 4 l", "5 6 l"]);
    // A quadratic from (0,0) through (3,3) to (6,0): control points two thirds of the way to q.
    expect(pathOperators("M0 0Q3 3 6 0").ops).toEqual(["0 0 m", "2 2 4 2 6 0 c"]);
    expect(pathOperators("M0 0C1 2 3 4 5 6").points).toHaveLength(4);
    expect(pathOperators("").ops).toEqual([]);
    expect(pathOperators("L5").ops).toEqual([]);
  });

  test("the box covers points and control points, grown by half the stroke and the margin", () => {
    const ap = pathAppearance([{ type: "path", d: "M0 0Q10 20 20 0", stroke: "#000000", width: 2, opacity: 1, multiply: false }], 1);
    expect(ap?.bbox).toEqual({ x: -2, y: -2, w: 24, h: 24 });
    expect(ap?.content).toBe("q 0 0 0 RG 2 w 0 J 1 j 0 0 m 6.667 13.333 13.333 13.333 20 0 c S Q");
  });

  test("states are shared by parts with the same opacity and blend; parts that draw nothing are skipped", () => {
    const ap = pathAppearance(
      [
        { type: "path", d: "M0 0L1 1", stroke: "#ff0000", width: 1, opacity: 0.5, multiply: false, cap: "round" },
        { type: "path", d: "M0 0L1 1", width: 1, opacity: 1, multiply: false },
        { type: "path", d: "M0 0L1 1Z", fill: "#00ff00", stroke: "#0000ff", width: 1, opacity: 0.5, multiply: false },
        { type: "path", d: "M0 0L1 1", fill: "#00ff00", width: 1, opacity: 0.5, multiply: true },
      ],
      0,
    );
    expect(ap?.states).toEqual([
      { opacity: 0.5, multiply: false },
      { opacity: 0.5, multiply: true },
    ]);
    expect(ap?.content.split("\n")).toEqual([
      "q /GS0 gs 1 0 0 RG 1 w 1 J 1 j 0 0 m 1 1 l S Q",
      "q /GS0 gs 0 0 1 RG 1 w 0 J 1 j 0 1 0 rg 0 0 m 1 1 l h B Q",
      "q /GS1 gs 0 1 0 rg 0 0 m 1 1 l f Q",
    ]);
    expect(pathAppearance([{ type: "path", d: "", fill: "#000000", width: 1, opacity: 1, multiply: false }], 1)).toBeNull();
  });
});

describe("ToUnicode map", () => {
  test("maps glyphs with text in blocks of at most 100, as UTF-16", () => {
    const gids = Array.from({ length: 102 }, (_, i) => i + 1);
    const texts = new Map(gids.map((g) => [g, g === 5 ? "" : g === 7 ? "\u{1F600}" : "a"]));
    const cmap = toUnicodeCMap(gids, texts).split("\n");
    expect(cmap.slice(0, 9)).toEqual([
      "/CIDInit /ProcSet findresource begin",
      "12 dict begin",
      "begincmap",
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
      "/CMapName /Adobe-Identity-UCS def",
      "/CMapType 2 def",
      "1 begincodespacerange",
      "<0000> <FFFF>",
      "endcodespacerange",
    ]);
    expect(cmap[9]).toBe("100 beginbfchar");
    expect(cmap).toContain("<0007> <D83DDE00>");
    expect(cmap).not.toContain("<0005> <>");
    expect(cmap[110]).toBe("endbfchar");
    expect(cmap[111]).toBe("1 beginbfchar");
    expect(cmap[112]).toBe("<0066> <0061>");
    expect(cmap.slice(-4)).toEqual(["endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"]);
  });
});

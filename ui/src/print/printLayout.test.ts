import { describe, expect, it } from "vitest";
import { paperLayout, presetLandscape, printScale, progressTexts, sheetOrientation } from "./printLayout";

const portrait = { width: 612, height: 792 };
const landscape = { width: 792, height: 612 };
const square = { width: 500, height: 500 };

describe("presetLandscape", () => {
  it.each([
    [[], false],
    [[portrait], false],
    [[square], false],
    [[landscape], true],
    [[portrait, landscape], true],
    [[portrait, portrait, landscape], false],
  ])("%j → %s", (sizes, expected) => {
    expect(presetLandscape(sizes)).toBe(expected);
  });
});

describe("printScale", () => {
  it("is 300 dpi for ordinary pages", () => {
    expect(printScale(portrait)).toBeCloseTo(300 / 72, 10);
  });

  it("keeps a 100 × 100 inch page within 40 megapixels", () => {
    // 7200 pt at 300 dpi is 30000 px a side (900 MP); √(40/900) scales it to 6324.6 px a side.
    const scale = printScale({ width: 7200, height: 7200 });
    expect(7200 * scale).toBeCloseTo(6324.555, 2);
    expect(7200 * scale * 7200 * scale).toBeLessThanOrEqual(40_000_000 + 1e-3);
  });
});

describe("sheetOrientation", () => {
  it("is landscape only when wider than tall", () => {
    expect([portrait, landscape, square].map(sheetOrientation)).toEqual(["portrait", "landscape", "portrait"]);
  });
});

describe("paperLayout", () => {
  // Letter: 8.5 in is 816 px, 816 × 11 / 8.5 = 1056 px. A4 across: 11.69 in is 1122.24 px, so
  // 1122 px, and 1122 × 8.27 / 11.69 = 793.76 px. A 6 in square: 576 px.
  it.each([
    [{ widthIn: 8.5, heightIn: 11 }, "portrait", "816px", "1055px", "8.5in 11in"],
    [{ widthIn: 11.69, heightIn: 8.27 }, "landscape", "1122px", "792px", "11.69in 8.27in"],
    [{ widthIn: 6, heightIn: 6 }, "portrait", "576px", "575px", "6in 6in"],
  ] as const)("%j: one %s sheet of %s × %s, on a page box of %s without margins", (paper, orientation, width, height, size) => {
    expect(paperLayout(paper)).toEqual({
      orientation,
      properties: { "--print-sheet-width": width, "--print-sheet-height": height },
      pageRule: `@page { size: ${size}; margin: 0; }`,
    });
  });
});

describe("progressTexts", () => {
  it.each([
    [{ phase: "preparing", done: 0, total: 3 }, "Preparing to print…", "Page 0 of 3", 0],
    [{ phase: "preparing", done: 2, total: 3 }, "Preparing to print…", "Page 2 of 3", 67],
    [{ phase: "printing", done: 0, total: 4 }, "Printing…", "Sending to the printer", 0],
    [{ phase: "printing", done: 4, total: 4 }, "Printing…", "Page 4 of 4", 100],
    [{ phase: "printing", done: 0, total: 0 }, "Printing…", "Sending to the printer", 0],
  ] as const)("%j", (state, title, detail, percent) => {
    const texts = progressTexts({ active: true, ...state });
    expect(texts.title).toBe(title);
    expect(texts.detail).toBe(detail);
    expect(texts.percent).toBe(percent);
  });
});

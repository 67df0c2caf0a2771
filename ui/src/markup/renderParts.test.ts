import { describe, expect, test } from "vitest";
import { fontIdsNeeded, renderParts } from "./renderParts";
import type { MarkupItem, SignatureArt } from "./types";

const common = { id: "m1", color: "#e5322d", opacity: 1 };
const signature = (art: SignatureArt, rotation?: 0 | 90 | 180 | 270): MarkupItem => ({
  ...common,
  kind: "signature",
  rect: { x: 10, y: 20, w: 100, h: 40 },
  art,
  lock: true,
  ...(rotation === undefined ? {} : { rotation }),
});

describe("render parts by kind", () => {
  test.each<{ name: string; item: MarkupItem; parts: unknown[] }>([
    {
      name: "highlight: filled quads that multiply",
      item: { ...common, kind: "highlight", color: "#ffd400", opacity: 0.5, quads: [[0, 10, 20, 10, 0, 0, 20, 0]] },
      parts: [{ type: "path", d: "M0 10L20 10L20 0L0 0Z", fill: "#ffd400", width: 1, opacity: 0.5, multiply: true }],
    },
    {
      name: "underline: segment at 0.92 of the height, width from the tallest quad",
      item: { ...common, kind: "underline", quads: [[0, 100, 50, 100, 0, 86, 50, 86], [0, 50, 10, 50, 0, 49, 10, 49]] },
      parts: [{ type: "path", d: "M0 87.12L50 87.12M0 49.08L10 49.08", stroke: "#e5322d", width: 1, opacity: 1, multiply: false }],
    },
    {
      name: "strike-out of a thin quad: at 0.55 and never thinner than 0.5",
      item: { ...common, kind: "strikeout", quads: [[0, 2, 10, 2, 0, 0, 10, 0]] },
      parts: [{ type: "path", d: "M0 0.9L10 0.9", stroke: "#e5322d", width: 0.5, opacity: 1, multiply: false }],
    },
    {
      name: "note: speech bubble with two lines",
      item: { ...common, kind: "note", color: "#ffd400", at: { x: 100, y: 200 }, text: "x" },
      parts: [
        {
          type: "path",
          d: "M102 198h16v-12h-10l-4 -4v4h-2ZM105 194h10M105 190.5h10",
          fill: "#ffd400",
          stroke: "#3a3a3a",
          width: 0.8,
          opacity: 1,
          multiply: false,
        },
      ],
    },
    {
      name: "square with a fill",
      item: { ...common, kind: "square", rect: { x: 1, y: 2, w: 30, h: 40 }, strokeWidth: 2, fill: "#ffffff" },
      parts: [{ type: "path", d: "M1 2h30v40h-30Z", stroke: "#e5322d", fill: "#ffffff", width: 2, opacity: 1, multiply: false }],
    },
    {
      name: "square with stroke width 0 and no fill has neither",
      item: { ...common, kind: "square", rect: { x: 0, y: 0, w: 1, h: 1 }, strokeWidth: 0, fill: null },
      parts: [{ type: "path", d: "M0 0h1v1h-1Z", width: 0, opacity: 1, multiply: false }],
    },
    {
      name: "circle: four cubic curves with k = 0.5523",
      item: { ...common, kind: "circle", rect: { x: 0, y: 0, w: 200, h: 100 }, strokeWidth: 1, fill: null },
      parts: [
        {
          type: "path",
          d: "M200 50C200 77.62 155.23 100 100 100C44.77 100 0 77.62 0 50C0 22.39 44.77 0 100 0C155.23 0 200 22.39 200 50Z",
          stroke: "#e5322d",
          width: 1,
          opacity: 1,
          multiply: false,
        },
      ],
    },
    {
      name: "line without arrow",
      item: { ...common, kind: "line", from: { x: 0, y: 0 }, to: { x: 10, y: 5 }, strokeWidth: 3, arrow: false },
      parts: [{ type: "path", d: "M0 0L10 5", stroke: "#e5322d", width: 3, opacity: 1, multiply: false, cap: "round" }],
    },
    {
      // r = max(6, 4·1) = 6; θ = 0; P1 = to − 6(cos(−π/7), sin(−π/7)) = (94.59, 2.6), P2 = (94.59, −2.6).
      name: "arrow: open head of length 6 at the end",
      item: { ...common, kind: "line", from: { x: 0, y: 0 }, to: { x: 100, y: 0 }, strokeWidth: 1, arrow: true },
      parts: [{ type: "path", d: "M0 0L100 0M94.59 2.6L100 0L94.59 -2.6", stroke: "#e5322d", width: 1, opacity: 1, multiply: false, cap: "round" }],
    },
    {
      name: "ink: a one-point stroke is a round dot, longer strokes are smoothed",
      item: { ...common, kind: "ink", strokeWidth: 4, strokes: [[{ x: 5, y: 5 }], [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }, { x: 0, y: 10 }]] },
      parts: [{ type: "path", d: "M5 5L5 5M0 0Q10 0 10 5Q10 10 0 10", stroke: "#e5322d", width: 4, opacity: 1, multiply: false, cap: "round" }],
    },
    {
      name: "text box: one text part with the text-box fonts",
      item: { ...common, kind: "freetext", rect: { x: 1, y: 2, w: 3, h: 4 }, text: "Hi", fontSize: 14 },
      parts: [
        { type: "text", rect: { x: 1, y: 2, w: 3, h: 4 }, rotation: 0, text: "Hi", size: 14, color: "#e5322d", opacity: 1, fonts: ["NotoSans", "NotoSansArabic", "NotoSansCoptic"] },
      ],
    },
    {
      name: "typed signature: size from the content height, style font first",
      item: signature({ type: "text", text: "Ann", font: "ArefRuqaa", color: "#000000" }),
      parts: [
        { type: "text", rect: { x: 10, y: 20, w: 100, h: 40 }, rotation: 0, text: "Ann", size: 26.666666666666664, color: "#e5322d", opacity: 1, fonts: ["ArefRuqaa", "NotoSans", "NotoSansArabic", "NotoSansCoptic"] },
      ],
    },
    {
      name: "image signature",
      item: signature({ type: "image", png: new Uint8Array([1, 2]), w: 4, h: 4 }, 90),
      parts: [{ type: "image", rect: { x: 10, y: 20, w: 100, h: 40 }, rotation: 90, png: new Uint8Array([1, 2]), opacity: 1 }],
    },
    {
      // Content 100 × 40, art 50 × 20: sx = sy = 2. Art (0, 0) is the content's bottom-left, user (10, 20);
      // art (50, 20) is the content's top-right, user (110, 60).
      name: "drawn signature: art y runs upward, scaled into the frame",
      item: signature({ type: "ink", strokes: [[{ x: 0, y: 0 }, { x: 50, y: 20 }]], strokeWidth: 1.5, w: 50, h: 20, color: "#000000" }),
      parts: [{ type: "path", d: "M10 20L110 60", stroke: "#e5322d", width: 3, opacity: 1, multiply: false, cap: "round" }],
    },
    {
      // Turned 90: content 40 × 100, sx = 40/50 = 0.8, sy = 100/20 = 5; toUser = [0 1 1 0 10 20].
      // Art (0, 0) → content (0, 100) → user (110, 20); art (50, 20) → content (40, 0) → user (10, 60).
      name: "drawn signature turned a quarter",
      item: signature({ type: "ink", strokes: [[{ x: 0, y: 0 }, { x: 50, y: 20 }]], strokeWidth: 1, w: 50, h: 20, color: "#000000" }, 90),
      parts: [{ type: "path", d: "M110 20L10 60", stroke: "#e5322d", width: 0.8, opacity: 1, multiply: false, cap: "round" }],
    },
  ])("$name", ({ item, parts }) => {
    expect(renderParts(item)).toEqual(parts);
  });
});

describe("fonts needed", () => {
  test("text boxes and typed signatures, without repeats; other kinds need none", () => {
    const items: MarkupItem[] = [
      signature({ type: "text", text: "A", font: "Caveat", color: "#000000" }),
      { ...common, kind: "freetext", rect: { x: 0, y: 0, w: 1, h: 1 }, text: "", fontSize: 12 },
      signature({ type: "image", png: new Uint8Array(), w: 1, h: 1 }),
    ];
    expect(fontIdsNeeded(items)).toEqual(["Caveat", "ArefRuqaa", "NotoSans", "NotoSansArabic", "NotoSansCoptic"]);
    expect(fontIdsNeeded([items[2]])).toEqual([]);
  });
});

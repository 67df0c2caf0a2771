import { beforeAll, describe, expect, it } from "vitest";
import type { FreeTextItem } from "../markup/types";
import { fitTextBox } from "./fitting";
import type { FontRegistry } from "./fontRegistry";
import { GlyphOutlines } from "./glyphOutlines";
import { allFonts } from "./testing/nodeFonts";

let registry: FontRegistry;
beforeAll(async () => {
  registry = await allFonts();
});

describe("fitting a text box", () => {
  const box = (rect: FreeTextItem["rect"], rotation?: 0 | 90 | 180 | 270): FreeTextItem => ({
    id: "m1",
    kind: "freetext",
    color: "#000000",
    opacity: 1,
    rect,
    text: "abc",
    fontSize: 14,
    rotation,
  });

  it("keeps the width and the top-left corner and takes the layout's height", () => {
    const fitted = fitTextBox(box({ x: 100, y: 500, w: 200, h: 10 }), registry);
    expect(fitted.rect.x).toBe(100);
    expect(fitted.rect.w).toBe(200);
    expect(fitted.rect.h).toBeCloseTo(22.9, 9);
    expect(fitted.rect.y + fitted.rect.h).toBeCloseTo(510, 9);
  });

  it("grows a turned box along its content's height", () => {
    const fitted = fitTextBox(box({ x: 100, y: 500, w: 10, h: 200 }, 90), registry);
    expect(fitted.rect).toMatchObject({ x: 100, y: 500, h: 200 });
    expect(fitted.rect.w).toBeCloseTo(22.9, 9);
  });

  it("returns the same item when the height is already right or the fonts are not loaded", () => {
    const fitting = box({ x: 0, y: 0, w: 200, h: 22.905 });
    expect(fitTextBox(fitting, registry)).toBe(fitting);
    const loose = box({ x: 0, y: 0, w: 200, h: 50 });
    expect(fitTextBox(loose)).toBe(loose);
  });
});

describe("glyph outlines", () => {
  // One "l" at 14 pt in a box one line high: the baseline is 16.882 below the box's top.
  const part = (rect: { x: number; y: number; w: number; h: number }, rotation: number) => ({
    rect,
    rotation,
    text: "l",
    size: 14,
    fonts: ["NotoSans"] as const,
  });

  const extent = (path: string) => {
    const numbers = path.match(/-?[\d.]+/g)?.map(Number) ?? [];
    const xs = numbers.filter((_, i) => i % 2 === 0);
    const ys = numbers.filter((_, i) => i % 2 === 1);
    return [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
  };

  it("maps outlines into user space upright and turned", () => {
    const font = registry.font("NotoSans").font;
    const box = font.glyphExtents(font.glyph(0x6c) ?? 0);
    if (!box) throw new Error("no extents for l");
    const k = 14 / 1000;
    const [left, right, top, bottom] = [box.xBearing, box.xBearing + box.width, box.yBearing, box.yBearing + box.height];
    const outlines = new GlyphOutlines();
    const upright = outlines.path(part({ x: 100, y: 200, w: 50, h: 22.9 }, 0), registry) ?? "";
    expect(upright).toMatch(/^M.*Z$/);
    const expectedUpright = [102 + k * left, 102 + k * right, 206.018 + k * bottom, 206.018 + k * top];
    extent(upright).forEach((v, i) => expect(v).toBeCloseTo(expectedUpright[i], 1));
    const turned = outlines.path(part({ x: 100, y: 200, w: 22.9, h: 50 }, 90), registry) ?? "";
    const expectedTurned = [116.882 - k * top, 116.882 - k * bottom, 202 + k * left, 202 + k * right];
    extent(turned).forEach((v, i) => expect(v).toBeCloseTo(expectedTurned[i], 1));
  });

  it("skips glyphs without outlines and draws nothing before the fonts load", () => {
    const outlines = new GlyphOutlines();
    expect(outlines.path({ ...part({ x: 0, y: 0, w: 50, h: 22.9 }, 0), text: "   " }, registry)).toBe("");
    expect(outlines.path(part({ x: 0, y: 0, w: 50, h: 22.9 }, 0))).toBeUndefined();
  });
});

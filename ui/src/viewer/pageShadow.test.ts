import { readFileSync } from "node:fs";
import { inflateSync } from "node:zlib";
import { describe, expect, test } from "vitest";
import { OUTPUT, SIZE, pageShadowPng } from "../../../tools/page-shadow.mjs";

/** Alpha bytes of an unfiltered 8-bit RGBA PNG with one IDAT chunk, by row. */
function alphaRows(png: Buffer): number[][] {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  let at = 8;
  let data: Buffer | null = null;
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    if (png.toString("latin1", at + 4, at + 8) === "IDAT") data = png.subarray(at + 8, at + 8 + length);
    at += 12 + length;
  }
  if (!data) throw new Error("no IDAT");
  const pixels = inflateSync(data);
  const rowBytes = width * 4 + 1;
  return Array.from({ length: height }, (_, y) => {
    expect(pixels[y * rowBytes]).toBe(0);
    return Array.from({ length: width }, (_, x) => pixels[y * rowBytes + 1 + x * 4 + 3]);
  });
}

describe("page shadow image", () => {
  const rows = alphaRows(pageShadowPng());

  // Worked by hand from the two shadows (offset 1, blur 3, 0.18; offset 4, blur 14, 0.1): each
  // is 0.18 or 0.1 times the normal distribution function of the distance to the edge over
  // blur / 2, and the upper one is composited over the lower (a1 + a2 (1 - a1)). The rectangle
  // spans pixels 24 to 88 on both axes of the 113-pixel image.
  test.each([
    // Left edge, mid-height: Phi(-0.5 / 1.5) = 0.3694 and Phi(-0.5 / 7) = 0.4715: 0.1105.
    { where: "just left of the left edge", x: 23, y: 56, alpha: 28 },
    // Offsets push the shadow down: above the top edge Phi(-1) = 0.1587 and Phi(-4.5 / 7) = 0.2602.
    { where: "just above the top edge", x: 56, y: 23, alpha: 14 },
    // Below the bottom edge 1 - Phi(-1 / 3) = 0.6306 and 1 - Phi(-0.5) = 0.6915: 0.1748.
    { where: "just below the bottom edge", x: 56, y: 89, alpha: 45 },
    // Inside the rectangle nothing: the border image is painted over the tile's background.
    { where: "just inside the left edge", x: 24, y: 56, alpha: 0 },
    { where: "the middle", x: 56, y: 56, alpha: 0 },
    // Beyond both shadows' reach.
    { where: "the outer corner", x: 0, y: 0, alpha: 0 },
    { where: "the middle of the outer left border", x: 0, y: 56, alpha: 0 },
  ])("$where", ({ x, y, alpha }) => {
    expect(rows[y][x]).toBe(alpha);
  });

  test("is mirrored left to right, and the stretched middle row and column meet their corners without a seam", () => {
    expect(rows).toHaveLength(SIZE);
    for (const row of rows) expect(row).toEqual([...row].reverse());
    const middle = (SIZE - 1) / 2;
    for (const y of [middle - 1, middle + 1]) expect(rows[y]).toEqual(rows[middle]);
    const column = (x: number) => rows.map((row) => row[x]);
    for (const x of [middle - 1, middle + 1]) expect(column(x)).toEqual(column(middle));
  });

  test("the image in the UI is the generator's current output", () => {
    expect(readFileSync(OUTPUT).equals(pageShadowPng())).toBe(true);
  });
});

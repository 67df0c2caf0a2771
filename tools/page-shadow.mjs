// Writes ui/src/viewer/page-shadow.png: the drop shadow around a page tile, as a nine-slice image
// that the tile paints as its border image. The same shadow as a CSS box-shadow made the web
// process blur a layer the size of the whole page on every paint of it (on the processor, without
// a GPU: most of a frame, hundreds of milliseconds at launch on a busy machine); the image is
// blurred once, here, and only its edges are drawn.
//
// The image is the shadow of a rectangle whose edges lie EDGE pixels inside the image's border and
// whose far sides are out of reach (a page is far larger than the shadow), cast by each of SHADOWS
// (CSS box-shadow terms: vertical offset, blur radius, black at alpha) and composited in CSS order,
// the first on top. A CSS blur radius r is a Gaussian of standard deviation r / 2, and the blurred
// coverage of a corner is the product of its two edge profiles. INSIDE pixels of the rectangle are
// kept along each edge so that the middle row and column, which the tile's edges stretch, hold no
// part of a corner's falloff.
//
// Usage: node tools/page-shadow.mjs   (after changing the shadow; the unit test compares the file)
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

export const SHADOWS = [
  { offsetY: 1, blur: 3, alpha: 0.18 },
  { offsetY: 4, blur: 14, alpha: 0.1 },
];
/** Pixels of the image outside the rectangle (the border image's outset). */
export const EDGE = 24;
/** Pixels of the image inside the rectangle along each edge (slice = EDGE + INSIDE). */
export const INSIDE = 32;
export const SIZE = 2 * (EDGE + INSIDE) + 1;

// Abramowitz and Stegun 7.1.26: absolute error below 1.5e-7, far under one step of 8-bit alpha.
function erf(x) {
  const sign = Math.sign(x);
  const a = Math.abs(x);
  const t = 1 / (1 + 0.3275911 * a);
  const poly = ((((1.061405429 * t - 1.453152027) * t + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t;
  return sign * (1 - poly * Math.exp(-a * a));
}

/** The standard normal distribution function. */
export function normalCdf(x) {
  return 0.5 * (1 + erf(x / Math.SQRT2));
}

/**
 * Alpha (0-1) of the shadow at the centre of image pixel (x, y). Inside the rectangle it is 0: a
 * border image is painted over the tile's own background, and a box-shadow is never drawn under
 * its box.
 */
export function shadowAlpha(x, y) {
  const low = EDGE;
  const high = SIZE - EDGE;
  if (x >= low && x < high && y >= low && y < high) return 0;
  let alpha = 0;
  // Painted last to first, so the first shadow ends on top.
  for (const { offsetY, blur, alpha: strength } of [...SHADOWS].reverse()) {
    const sigma = blur / 2;
    const cx = x + 0.5;
    const cy = y + 0.5 - offsetY;
    // Each pixel is nearest one corner of the rectangle; the opposite edges are out of reach.
    const across = normalCdf(Math.min(cx - low, high - cx) / sigma);
    const down = normalCdf(Math.min(cy - low, high - cy) / sigma);
    const a = strength * across * down;
    alpha = a + alpha * (1 - a);
  }
  return alpha;
}

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function pngChunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** The shadow image as PNG bytes: black, 8-bit alpha, SIZE x SIZE. */
export function pageShadowPng() {
  const rowBytes = SIZE * 4 + 1;
  const pixels = Buffer.alloc(SIZE * rowBytes);
  for (let y = 0; y < SIZE; y++) {
    // Filter byte 0 (none) starts each row; colour bytes stay 0 (black).
    for (let x = 0; x < SIZE; x++) pixels[y * rowBytes + 1 + x * 4 + 3] = Math.round(shadowAlpha(x, y) * 255);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(SIZE, 0);
  header.writeUInt32BE(SIZE, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk("IHDR", header),
    pngChunk("IDAT", deflateSync(pixels, { level: 9 })),
    pngChunk("IEND", Buffer.alloc(0)),
  ]);
}

export const OUTPUT = new URL("../ui/src/viewer/page-shadow.png", import.meta.url);

if (import.meta.url === `file://${process.argv[1]}`) {
  writeFileSync(OUTPUT, pageShadowPng());
  console.log(`Wrote ${OUTPUT.pathname}`);
}

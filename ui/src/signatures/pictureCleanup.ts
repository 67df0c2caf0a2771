// Turns a chosen picture into signature art: checks, decoding with its orientation, background
// removal, cropping to the ink and reduction, then a fresh PNG of the pixels alone, so nothing
// of the original file (EXIF, location) survives.
import { encodePng, type Zlib, platformZlib } from "./png";

export const MAX_PICTURE_BYTES = 26_214_400;
export const DECODE_BOUND = 3000;
export const ART_MAX_WIDTH = 900;
export const ART_MAX_HEIGHT = 450;
const VISIBLE_ALPHA = 24;

export const PICTURE_TOO_LARGE = "That image is too large (over 25 MB).";
export const PICTURE_WRONG_TYPE = "Choose a PNG or JPEG image.";
export const PICTURE_UNREADABLE = "That image could not be read.";
export const PICTURE_EMPTY = "The image has nothing visible to use as a signature.";

/** A failure whose message is meant for the user as it is. */
export class PictureError extends Error {}

export interface Pixels {
  readonly width: number;
  readonly height: number;
  /** RGBA, rows top to bottom. */
  readonly data: Uint8Array | Uint8ClampedArray;
}

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

export function checkPictureSize(size: number): void {
  if (size > MAX_PICTURE_BYTES) throw new PictureError(PICTURE_TOO_LARGE);
}

export function checkPictureType(head: Uint8Array): "png" | "jpeg" {
  const starts = (sig: number[]) => sig.every((b, i) => head[i] === b);
  if (starts([137, 80, 78, 71])) return "png";
  if (starts([255, 216, 255])) return "jpeg";
  throw new PictureError(PICTURE_WRONG_TYPE);
}

/** The size that fits within max × max keeping the aspect ratio; never larger than the original. */
export function fitWithin(width: number, height: number, maxWidth: number, maxHeight: number): { width: number; height: number } {
  const scale = Math.min(1, maxWidth / width, maxHeight / height);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** Fades light pixels out: Y ≥ 225 becomes clear, Y ≤ 120 keeps its alpha. Changes `pixels` in place. */
export function removeWhiteBackground(pixels: Pixels): void {
  const d = pixels.data;
  for (let i = 0; i < d.length; i += 4) {
    const y = 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];
    const keep = Math.min(1, Math.max(0, (225 - y) / 105));
    d[i + 3] = Math.round(d[i + 3] * keep);
  }
}

/** The smallest box holding every pixel with alpha above 24, or null when there is none. */
export function visibleBox(pixels: Pixels): Box | null {
  const { width, height, data } = pixels;
  let x0 = width;
  let y0 = height;
  let x1 = -1;
  let y1 = -1;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (data[(y * width + x) * 4 + 3] > VISIBLE_ALPHA) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
  return x1 < 0 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
}

/** The box grown by 2 % of its longer side on every side, kept inside the picture. */
export function growBox(box: Box, width: number, height: number): Box {
  const margin = Math.round(0.02 * Math.max(box.w, box.h));
  const x = Math.max(0, box.x - margin);
  const y = Math.max(0, box.y - margin);
  const right = Math.min(width, box.x + box.w + margin);
  const bottom = Math.min(height, box.y + box.h + margin);
  return { x, y, w: right - x, h: bottom - y };
}

export function crop(pixels: Pixels, box: Box): Pixels {
  const data = new Uint8Array(box.w * box.h * 4);
  for (let y = 0; y < box.h; y++) {
    const from = ((box.y + y) * pixels.width + box.x) * 4;
    data.set(pixels.data.subarray(from, from + box.w * 4), y * box.w * 4);
  }
  return { width: box.w, height: box.h, data };
}

/** For each output cell of a 1-D reduction, the source indices it covers and their covered lengths. */
function coverage(source: number, target: number): { index: number; weight: number }[][] {
  const step = source / target;
  const cells: { index: number; weight: number }[][] = [];
  for (let o = 0; o < target; o++) {
    const start = o * step;
    const end = Math.min(source, (o + 1) * step);
    const cell: { index: number; weight: number }[] = [];
    for (let s = Math.floor(start); s < end; s++) {
      const weight = Math.min(end, s + 1) - Math.max(start, s);
      if (weight > 1e-12) cell.push({ index: s, weight });
    }
    cells.push(cell);
  }
  return cells;
}

/**
 * Reduces to fit max × max with an area-weighted box filter: alpha is the area-weighted mean, colour
 * the alpha-and-area-weighted mean; a clear pixel keeps colour 0. Never enlarges.
 */
export function reduceByArea(pixels: Pixels, maxWidth: number, maxHeight: number): Pixels {
  const { width: outW, height: outH } = fitWithin(pixels.width, pixels.height, maxWidth, maxHeight);
  if (outW === pixels.width && outH === pixels.height) return { width: outW, height: outH, data: new Uint8Array(pixels.data) };
  const src = pixels.data;
  const cols = coverage(pixels.width, outW);
  const rows = coverage(pixels.height, outH);
  // Horizontal pass: per source row and output column, weighted alpha, premultiplied colour and area.
  const mid = new Float64Array(outW * pixels.height * 5);
  for (let y = 0; y < pixels.height; y++) {
    for (let o = 0; o < outW; o++) {
      let r = 0, g = 0, b = 0, a = 0, area = 0;
      for (const { index, weight } of cols[o]) {
        const i = (y * pixels.width + index) * 4;
        const wa = weight * src[i + 3];
        r += wa * src[i];
        g += wa * src[i + 1];
        b += wa * src[i + 2];
        a += wa;
        area += weight;
      }
      const m = (y * outW + o) * 5;
      mid[m] = r;
      mid[m + 1] = g;
      mid[m + 2] = b;
      mid[m + 3] = a;
      mid[m + 4] = area;
    }
  }
  const data = new Uint8Array(outW * outH * 4);
  for (let oy = 0; oy < outH; oy++) {
    for (let ox = 0; ox < outW; ox++) {
      let r = 0, g = 0, b = 0, a = 0, area = 0;
      for (const { index, weight } of rows[oy]) {
        const m = (index * outW + ox) * 5;
        r += weight * mid[m];
        g += weight * mid[m + 1];
        b += weight * mid[m + 2];
        a += weight * mid[m + 3];
        area += weight * mid[m + 4];
      }
      const o = (oy * outW + ox) * 4;
      if (a > 0) {
        data[o] = Math.round(r / a);
        data[o + 1] = Math.round(g / a);
        data[o + 2] = Math.round(b / a);
      }
      data[o + 3] = Math.round(a / area);
    }
  }
  mid.fill(0);
  return { width: outW, height: outH, data };
}

/** A decoded picture: orientation applied, at most `bound` × `bound`, sRGB RGBA. */
export interface DecodedPicture extends Pixels {
  /** Clears the drawing surface used for decoding. */
  release(): void;
}

export type PictureDecoder = (bytes: Uint8Array, bound: number) => Promise<DecodedPicture>;

export interface PictureFile {
  readonly size: number;
  bytes(): Promise<Uint8Array>;
}

export interface ImageArtPixels {
  readonly png: Uint8Array;
  readonly w: number;
  readonly h: number;
}

export async function cleanUpPicture(
  file: PictureFile,
  removeBackground: boolean,
  decode: PictureDecoder,
  zlib: Zlib = platformZlib,
): Promise<ImageArtPixels> {
  checkPictureSize(file.size);
  const bytes = await file.bytes();
  checkPictureSize(bytes.length);
  checkPictureType(bytes.subarray(0, 4));
  let decoded: DecodedPicture;
  try {
    decoded = await decode(bytes, DECODE_BOUND);
  } catch {
    throw new PictureError(PICTURE_UNREADABLE);
  }
  let cropped: Pixels | null = null;
  let reduced: Pixels | null = null;
  try {
    if (removeBackground) removeWhiteBackground(decoded);
    const box = visibleBox(decoded);
    if (!box) throw new PictureError(PICTURE_EMPTY);
    cropped = crop(decoded, growBox(box, decoded.width, decoded.height));
    reduced = reduceByArea(cropped, ART_MAX_WIDTH, ART_MAX_HEIGHT);
    const png = await encodePng(reduced.width, reduced.height, reduced.data as Uint8Array, zlib);
    return { png, w: reduced.width, h: reduced.height };
  } finally {
    decoded.data.fill(0);
    cropped?.data.fill(0);
    reduced?.data.fill(0);
    decoded.release();
  }
}

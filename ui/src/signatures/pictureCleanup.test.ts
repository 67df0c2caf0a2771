import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import {
  cleanUpPicture,
  fitWithin,
  growBox,
  PICTURE_EMPTY,
  PICTURE_TOO_LARGE,
  PICTURE_UNREADABLE,
  PICTURE_WRONG_TYPE,
  reduceByArea,
  removeWhiteBackground,
  type DecodedPicture,
  type PictureDecoder,
} from "./pictureCleanup";

const PNG_HEAD = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
const JPEG_HEAD = new Uint8Array([255, 216, 255, 224]);

function picture(width: number, height: number, paint: (x: number, y: number) => [number, number, number, number]) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set(paint(x, y), (y * width + x) * 4);
  return data;
}

/** A decoder that hands out a prepared picture and records what happened to it. */
function fakeDecoder(width: number, height: number, paint: Parameters<typeof picture>[2]) {
  const seen: { bound?: number; released: boolean; decoded?: DecodedPicture } = { released: false };
  const decode: PictureDecoder = async (_bytes, bound) => {
    seen.bound = bound;
    const decoded = { width, height, data: picture(width, height, paint), release: () => (seen.released = true) };
    seen.decoded = decoded;
    return decoded;
  };
  return { decode, seen };
}

const file = (head: Uint8Array, size = head.length) => ({ size, bytes: async () => head });
const WHITE: [number, number, number, number] = [255, 255, 255, 255];
const INK: [number, number, number, number] = [10, 20, 40, 255];

describe("picture checks", () => {
  it.each([
    ["a file over 25 MB", file(PNG_HEAD, 26_214_401), PICTURE_TOO_LARGE],
    ["a GIF named .png", file(new TextEncoder().encode("GIF89a")), PICTURE_WRONG_TYPE],
    ["an empty file", file(new Uint8Array()), PICTURE_WRONG_TYPE],
  ])("refuses %s", async (_name, input, message) => {
    await expect(cleanUpPicture(input, true, fakeDecoder(1, 1, () => INK).decode)).rejects.toThrow(message);
  });

  it("reports a picture the decoder cannot read", async () => {
    const failing: PictureDecoder = async () => {
      throw new Error("bad huffman table");
    };
    await expect(cleanUpPicture(file(JPEG_HEAD), true, failing)).rejects.toThrow(PICTURE_UNREADABLE);
  });

  it("fails on a completely white picture with the background removed", async () => {
    const { decode, seen } = fakeDecoder(40, 20, () => WHITE);
    await expect(cleanUpPicture(file(JPEG_HEAD, 26_214_400), true, decode)).rejects.toThrow(PICTURE_EMPTY);
    expect(seen.released).toBe(true);
  });
});

describe("background removal", () => {
  it.each([
    [[255, 255, 255, 255], 0],
    [[225, 225, 225, 255], 0],
    [[180, 180, 180, 255], 109], // (225 − 180) / 105 × 255 = 109.3
    [[120, 120, 120, 200], 200],
    [[0, 0, 0, 255], 255],
    [[255, 0, 0, 255], 255], // Y = 76.2
  ])("%j keeps alpha %i", (rgba, alpha) => {
    const data = new Uint8ClampedArray(rgba);
    removeWhiteBackground({ width: 1, height: 1, data });
    expect(data[3]).toBe(alpha);
    expect([...data.subarray(0, 3)]).toEqual(rgba.slice(0, 3));
  });
});

describe("sizes", () => {
  it.each([
    [4000, 1000, 3000, 3000, 3000, 750],
    [3000, 750, 900, 450, 900, 225],
    [100, 900, 900, 450, 50, 450],
    [10, 10, 900, 450, 10, 10],
    [9000, 1, 900, 450, 900, 1],
  ])("%i × %i within %i × %i is %i × %i", (w, h, mw, mh, ew, eh) => {
    expect(fitWithin(w, h, mw, mh)).toEqual({ width: ew, height: eh });
  });

  it("grows the ink's box by 2 % of its longer side, inside the picture", () => {
    expect(growBox({ x: 60, y: 30, w: 100, h: 20 }, 400, 100)).toEqual({ x: 58, y: 28, w: 104, h: 24 });
    expect(growBox({ x: 0, y: 1, w: 100, h: 20 }, 101, 100)).toEqual({ x: 0, y: 0, w: 101, h: 23 });
  });
});

describe("area-weighted reduction", () => {
  it("weights colour by alpha and covered area", () => {
    // Black, clear, white, each opaque but the middle; 3 → 2 columns: each output covers 1.5 pixels.
    const data = new Uint8ClampedArray([0, 0, 0, 255, 90, 90, 90, 0, 255, 255, 255, 255]);
    const out = reduceByArea({ width: 3, height: 1, data }, 2, 450);
    expect([out.width, out.height]).toEqual([2, 1]);
    expect([...out.data]).toEqual([0, 0, 0, 170, 255, 255, 255, 170]);
  });

  it("keeps colour 0 for a clear output pixel and never enlarges", () => {
    const clear = reduceByArea({ width: 2, height: 2, data: new Uint8ClampedArray(16).fill(77).map((v, i) => (i % 4 === 3 ? 0 : v)) }, 1, 1);
    expect([...clear.data]).toEqual([0, 0, 0, 0]);
    const small = reduceByArea({ width: 1, height: 1, data: new Uint8ClampedArray([1, 2, 3, 4]) }, 900, 450);
    expect([...small.data]).toEqual([1, 2, 3, 4]);
  });
});

describe("clean-up", () => {
  it("turns a white photo of a signature into a clear PNG cropped to the ink and a 2 % margin", async () => {
    const { decode, seen } = fakeDecoder(200, 100, (x, y) => (x >= 60 && x < 160 && y >= 30 && y < 50 ? INK : WHITE));
    const art = await cleanUpPicture(file(JPEG_HEAD), true, decode);
    expect([art.w, art.h]).toEqual([104, 24]);
    const rgba = execFileSync("convert", ["png:-", "-depth", "8", "RGBA:-"], { input: art.png });
    const at = (x: number, y: number) => [...rgba.subarray((y * 104 + x) * 4, (y * 104 + x) * 4 + 4)];
    expect(at(0, 0)).toEqual([255, 255, 255, 0]);
    expect(at(1, 1)).toEqual([255, 255, 255, 0]);
    expect(at(2, 2)).toEqual(INK);
    expect(at(101, 21)).toEqual(INK);
    expect(at(103, 23)[3]).toBe(0);
    expect(seen.decoded?.data.every((v) => v === 0)).toBe(true);
    expect(seen.released).toBe(true);
  });

  it("reduces a 4000 × 1000 picture to 3000 × 750 when decoding and to 900 wide after cropping", async () => {
    const { decode, seen } = fakeDecoder(3000, 750, () => INK);
    const art = await cleanUpPicture(file(PNG_HEAD), false, decode);
    expect(seen.bound).toBe(3000);
    expect([art.w, art.h]).toEqual([900, 225]);
  });
});

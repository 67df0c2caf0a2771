import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { crc32, encodePng } from "./png";

const dir = mkdtempSync(join(tmpdir(), "korvia-png-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe("CRC-32", () => {
  it.each([
    ["", 0x00000000],
    ["123456789", 0xcbf43926],
    ["IEND", 0xae426082],
  ])("of %j", (text, expected) => {
    expect(crc32(new TextEncoder().encode(text))).toBe(expected);
  });
});

describe("PNG encoder", () => {
  // A 3 × 2 picture: red, green, blue over half-transparent white, clear, opaque black.
  const pixels = () =>
    new Uint8Array([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128, 0, 0, 0, 0, 0, 0, 0, 255]);

  it("writes a file that pngcheck accepts and ImageMagick decodes to the same pixels", async () => {
    const png = await encodePng(3, 2, pixels());
    const file = join(dir, "small.png");
    writeFileSync(file, png);
    expect(execFileSync("pngcheck", ["-v", file], { encoding: "utf8" })).toMatch(/3 x 2 image, 32-bit RGB\+alpha, non-interlaced[\s\S]*No errors detected/);
    const decoded = execFileSync("convert", [file, "-depth", "8", "RGBA:-"]);
    expect([...decoded]).toEqual([...pixels()]);
  });

  it("writes exactly the signature, IHDR, one IDAT and IEND", async () => {
    const png = await encodePng(1, 1, new Uint8Array([1, 2, 3, 4]));
    expect([...png.subarray(0, 8)]).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
    expect([...png.subarray(8, 33)]).toEqual([
      0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1f, 0x15, 0xc4, 0x89,
    ]);
    const types = [];
    for (let at = 8; at < png.length; ) {
      const length = new DataView(png.buffer, png.byteOffset + at).getUint32(0);
      types.push(String.fromCharCode(...png.subarray(at + 4, at + 8)));
      at += 12 + length;
    }
    expect(types).toEqual(["IHDR", "IDAT", "IEND"]);
    expect([...png.subarray(png.length - 12)]).toEqual([0, 0, 0, 0, 73, 69, 78, 68, 0xae, 0x42, 0x60, 0x82]);
  });

  it("zeroes its row buffer and refuses a size that does not match the pixels", async () => {
    let seen: Uint8Array | undefined;
    await encodePng(1, 1, new Uint8Array([9, 9, 9, 9]), async (rows) => {
      seen = rows;
      return new Uint8Array([0x78, 0x9c, 3, 0, 0, 0, 0, 1]);
    });
    expect([...(seen ?? [])]).toEqual([0, 0, 0, 0, 0]);
    await expect(encodePng(2, 2, new Uint8Array(4))).rejects.toThrow("does not match");
    await expect(encodePng(0, 1, new Uint8Array())).rejects.toThrow("positive whole size");
  });
});

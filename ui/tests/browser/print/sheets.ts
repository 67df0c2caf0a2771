// Reads printed sheets back: where the dark ink of each sheet of a PDF lies, with poppler's tools.
import { execFileSync } from "node:child_process";

/** Box of the dark pixels of one sheet and the sheet's size, all in inches from its top-left corner. */
export interface SheetInk {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
  readonly width: number;
  readonly height: number;
}

const DPI = 50;

export function sheetCount(pdf: string): number {
  return Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))?.[1]);
}

/** The ink box of every sheet (null for a sheet without ink), from a 50 dpi grey rendering. */
export function sheetInk(pdf: string): (SheetInk | null)[] {
  const boxes: (SheetInk | null)[] = [];
  for (let sheet = 1; sheet <= sheetCount(pdf); sheet++) {
    const image = execFileSync("pdftoppm", ["-q", "-gray", "-r", String(DPI), "-f", String(sheet), "-l", String(sheet), pdf], {
      maxBuffer: 64 * 1024 * 1024,
    });
    const header = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(image.subarray(0, 64).toString("latin1"));
    if (!header) throw new Error(`pdftoppm gave no picture of sheet ${sheet} of ${pdf}`);
    const [width, height] = [Number(header[1]), Number(header[2])];
    const pixels = image.subarray(header[0].length);
    let [left, top, right, bottom] = [width, height, -1, -1];
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        if (pixels[y * width + x]! >= 64) continue;
        left = Math.min(left, x);
        right = Math.max(right, x);
        top = Math.min(top, y);
        bottom = Math.max(bottom, y);
      }
    }
    boxes.push(
      right < 0
        ? null
        : { left: left / DPI, top: top / DPI, right: (right + 1) / DPI, bottom: (bottom + 1) / DPI, width: width / DPI, height: height / DPI },
    );
  }
  return boxes;
}

/** Whether `got` matches `want` within `tolerance` inches on every edge and on the sheet's size. */
export function inkMatches(got: SheetInk | null, want: SheetInk, tolerance = 0.06): boolean {
  if (!got) return false;
  return (["left", "top", "right", "bottom", "width", "height"] as const).every((key) => Math.abs(got[key] - want[key]) <= tolerance);
}

// Printed sheets: a document whose pages show how they were placed, and what came out read back
// with poppler's tools (each sheet's size and where its dark ink lies).
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { PDFDocument, rgb } from "pdf-lib";

/** Pages of the given sizes (points) whose left half is black, so where a page's left side ends up on paper shows its turn. */
export async function halfBlackPdf(path: string, sizes: readonly (readonly [number, number])[]): Promise<void> {
  const pdf = await PDFDocument.create();
  for (const [width, height] of sizes) {
    pdf.addPage([width, height]).drawRectangle({ x: 0, y: 0, width: width / 2, height, color: rgb(0, 0, 0) });
  }
  writeFileSync(path, await pdf.save());
}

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

/** Each sheet's size in points and its turn in degrees, as pdfinfo reports them. */
export function sheetSizes(pdf: string): { width: number; height: number; rotation: number }[] {
  const info = execFileSync("pdfinfo", ["-f", "1", "-l", String(sheetCount(pdf)), pdf], { encoding: "utf8" });
  const sizes = [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)];
  const turns = [...info.matchAll(/^Page\s+\d+ rot:\s+(\d+)/gm)];
  return sizes.map((size, index) => ({ width: Number(size[1]), height: Number(size[2]), rotation: Number(turns[index]?.[1]) }));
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

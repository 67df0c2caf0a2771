// The web view's print path in Chromium without the host: Ctrl+P lays the edited pages out as
// sheets for the browser's print, and Chromium's own print of that layout is read back sheet by
// sheet, on portrait and on landscape paper.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { launchBrowser, openPage } from "../harness";
import { halfBlackPdf, inkMatches, sheetInk, type SheetInk } from "./sheets";

let browser: Browser;
let page: Page;
let work: string;

beforeAll(async () => {
  browser = await launchBrowser();
  work = mkdtempSync(join(tmpdir(), "korvia-print-"));
  // Letter upright, Letter across, and a 100 × 100 in page.
  await halfBlackPdf(join(work, "three.pdf"), [
    [612, 792],
    [792, 612],
    [7200, 7200],
  ]);
  page = await openPage(browser, "/index.html", { width: 1000, height: 800 });
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open file…" }).click();
  await (await chooser).setFiles([join(work, "three.pdf")]);
  await page.waitForSelector(".page-tile .page-canvas.shown", { timeout: 60_000 });
  // The browser's print would wait for a person: it only counts the calls here.
  await page.evaluate(() => {
    const counted = window as Window & { printCalls?: number };
    counted.printCalls = 0;
    window.print = () => void (counted.printCalls! += 1);
  });
}, 120_000);

afterAll(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** Waits until the browser's print has been asked for `count` times in all. */
const printCalled = (count: number) =>
  page.waitForFunction((n) => (window as Window & { printCalls?: number }).printCalls === n, count, { timeout: 90_000 });

interface SheetPicture {
  readonly orientation: string | undefined;
  readonly width: number;
  readonly height: number;
}

const pictures = () =>
  page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>("#print-root > .print-sheet")].map((sheet) => {
      const image = sheet.querySelector("img")!;
      return { orientation: sheet.dataset.orientation, width: image.naturalWidth, height: image.naturalHeight, url: image.src };
    }),
  );

describe("printing without the host", () => {
  beforeAll(async () => {
    // The user turns page 1 a quarter clockwise first: the edited page list is what prints.
    await page.locator(".document-view").click();
    await page.keyboard.press("Control+r");
  });

  // Letter with the default 0.2 in margin leaves 8.1 × 10.6 in. An 11 × 8.5 in page fits at
  // 8.1 / 8.5, as 10.48 × 8.1 in; the 100 in square at 8.1 / 100, as 8.1 in a side. A sheet turned
  // against the paper turns its picture a quarter counter-clockwise, so the page's top comes to the
  // left and its left side to the bottom. Page 1 was turned clockwise, so its black half is on top.
  test.each<[string, number, boolean, SheetInk[]]>([
    [
      "portrait",
      1,
      false,
      [
        { left: 0.2, top: 0.26, right: 4.25, bottom: 10.74, width: 8.5, height: 11 },
        { left: 0.2, top: 5.5, right: 8.3, bottom: 10.74, width: 8.5, height: 11 },
        { left: 0.2, top: 1.45, right: 4.25, bottom: 9.55, width: 8.5, height: 11 },
      ],
    ],
    [
      "landscape",
      2,
      true,
      [
        { left: 0.26, top: 0.2, right: 10.74, bottom: 4.25, width: 11, height: 8.5 },
        { left: 0.26, top: 0.2, right: 5.5, bottom: 8.3, width: 11, height: 8.5 },
        { left: 1.45, top: 4.25, right: 9.55, bottom: 8.3, width: 11, height: 8.5 },
      ],
    ],
  ])("Ctrl+P, then Chromium's print on %s paper: every page shrunk, centred and turned to fit", async (paper, call, landscape, want) => {
    await page.keyboard.press("Control+p");
    await printCalled(call);
    const laidOut = await pictures();
    // One sheet per page in page-list order, pictures at 300 dpi: 11 × 8.5 in is 3300 × 2550 px.
    // 100 in at 300 dpi would be 30000 px a side (900 MP): the print path asks for 6324.6 px a
    // side (40 MP), which the engine's own bitmap limit of 4096 × 4096 then narrows further.
    expect(laidOut.map(({ url: _, ...rest }) => rest)).toEqual([
      { orientation: "landscape", width: 3300, height: 2550 },
      { orientation: "landscape", width: 3300, height: 2550 },
      { orientation: "portrait", width: 4096, height: 4096 },
    ]);

    const file = join(work, `${paper}.pdf`);
    await page.pdf({ path: file, format: "Letter", landscape });
    const got = sheetInk(file);
    expect(got.length).toBe(3);
    got.forEach((ink, index) => expect(inkMatches(ink, want[index]!), `sheet ${index + 1}: ${JSON.stringify(ink)}`).toBe(true));

    // Chromium's print has ended: the layout is gone and its pictures released.
    await page.waitForFunction(() => !document.getElementById("print-root"));
    const readable = await page.evaluate(
      (urls) => Promise.all(urls.map((url) => fetch(url).then(() => true, () => false))),
      laidOut.map(({ url }) => url),
    );
    expect(readable).toEqual([false, false, false]);
  });
});

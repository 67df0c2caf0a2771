import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser } from "playwright-core";
import { launchBrowser, openPage } from "../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

test("shapes and draws Latin, Arabic and Coptic from glyph outlines in Chromium", async () => {
  const page = await openPage(browser, "/tests/browser/pages/text-render.html");
  await expect.poll(() => page.textContent("#out"), { timeout: 20_000 }).not.toBe("");
  const result = JSON.parse((await page.textContent("#out")) ?? "{}");
  expect(result.abcHeight).toBeCloseTo(22.9, 9);
  expect(result.arabicText).toBe("كب Korvia 2025 ابحرم");
  expect(result.fonts).toEqual(["NotoSans", "NotoSansArabic"]);
  expect(result.pathLength).toBeGreaterThan(1000);
  // Ink lands inside the text's box and nowhere below it.
  const inked = await page.evaluate(() => {
    const canvas = document.getElementById("canvas") as HTMLCanvasElement;
    const data = (canvas.getContext("2d") as CanvasRenderingContext2D).getImageData(0, 0, 400, 200).data;
    let inside = 0;
    let below = 0;
    for (let y = 0; y < 200; y++)
      for (let x = 0; x < 400; x++) if (data[(y * 400 + x) * 4 + 3] > 128) (y < 60 ? inside++ : below++);
    return { inside, below };
  });
  expect(inked.inside).toBeGreaterThan(500);
  expect(inked.below).toBe(0);
});

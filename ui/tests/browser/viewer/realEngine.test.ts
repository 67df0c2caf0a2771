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

test("a fixture PDF renders through the real engine with a selectable text overlay", async () => {
  const page = await openPage(browser, "/tests/browser/pages/viewer-real.html?file=hello-world.pdf", {
    width: 900,
    height: 700,
  });
  await page.waitForSelector('.page-tile[data-page="1"] canvas.page-canvas.shown', { timeout: 30_000 });
  const box = await page.$eval('.page-tile[data-page="1"]', (el) => [el.clientWidth, el.clientHeight]);
  expect(box).toEqual([Math.floor((400 * 4) / 3), Math.floor((800 * 4) / 3)]);
  // The bitmap has ink on it, not just the white background.
  const dark = await page.$eval('.page-tile[data-page="1"] canvas', (c) => {
    const canvas = c as HTMLCanvasElement;
    const data = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] < 128) count++;
    return count;
  });
  expect(dark).toBeGreaterThan(20);
  await expect
    .poll(() => page.$eval('.page-tile[data-page="1"] .page-text', (el) => el.textContent ?? ""), { timeout: 20_000 })
    .toContain("Hello");
  // The overlay's text element lies on the page, sized by the layout's scale.
  const span = await page.$eval('.page-tile[data-page="1"] .page-text span', (el) => {
    const r = el.getBoundingClientRect();
    const t = el.closest(".page-tile")!.getBoundingClientRect();
    return { inside: r.left >= t.left && r.right <= t.right && r.top >= t.top && r.bottom <= t.bottom, height: r.height };
  });
  expect(span.inside).toBe(true);
  expect(span.height).toBeGreaterThan(5);
  expect((page as unknown as { errors: string[] }).errors).toEqual([]);
});

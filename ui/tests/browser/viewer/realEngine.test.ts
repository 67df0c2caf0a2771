import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser } from "playwright-core";
import { PdfBuilder } from "../../../../tools/fixtures/pdfBuilder.mjs";
import { serveFixture } from "../engine/helpers";
import { baseUrl, launchBrowser, openPage } from "../harness";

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

/** `count` pages of 200 x 100 points, each showing "Page n", except the tall ones listed (200 x 300). */
function pagesFile(count: number, tall: readonly number[]): string {
  const pb = new PdfBuilder();
  const root = pb.reserve();
  const font = pb.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const refs = Array.from({ length: count }, (_, i) => {
    const height = tall.includes(i + 1) ? 300 : 100;
    return pb.add(
      `<< /Type /Page /Parent ${root} 0 R /MediaBox [0 0 200 ${height}] /Resources << /Font << /F1 ${font} 0 R >> >> ` +
        `/Contents ${pb.stream("", `BT /F1 12 Tf 20 50 Td (Page ${i + 1}) Tj ET`)} 0 R >>`,
    );
  });
  pb.set(root, `<< /Type /Pages /Kids [${refs.map((r) => `${r} 0 R`).join(" ")}] /Count ${count} >>`);
  const path = join(mkdtempSync(join(tmpdir(), "korvia-viewer-")), "pages.pdf");
  writeFileSync(path, pb.build(pb.add(`<< /Type /Catalog /Pages ${root} 0 R >>`)));
  return path;
}

test("page 1 of 2000 is drawn before later pages are measured; a page gone to later gets its own size", async () => {
  const page = await openPage(browser, "/tests/browser/pages/smoke.html", { width: 900, height: 700 });
  await serveFixture(page, "pages-2000.pdf", pagesFile(2000, [1500]));
  await page.goto(baseUrl() + "/tests/browser/pages/viewer-real.html?file=pages-2000.pdf");
  await page.waitForSelector('.page-tile[data-page="1"] canvas.page-canvas.shown', { timeout: 60_000 });
  const atFirstPicture = await page.evaluate(async () => {
    const t = (window as unknown as { viewerTest: { sizesAtFirstPicture: Promise<{ width: number; height: number }[]> } }).viewerTest;
    const sizes = await t.sizesAtFirstPicture;
    return { count: sizes.length, page1500: sizes[1499] };
  });
  // Page 1500 still had page 1's size: it had not been measured yet.
  expect(atFirstPicture).toEqual({ count: 2000, page1500: { width: 200, height: 100 } });

  await page.evaluate(() =>
    (window as unknown as { viewerTest: { controller: () => { goToPage(n: number): void } } }).viewerTest.controller().goToPage(1500),
  );
  const tile = (n: number) =>
    page.$eval(`.page-tile[data-page="${n}"]`, (el) => {
      const box = el as HTMLElement;
      return { top: box.offsetTop, height: box.offsetHeight };
    });
  // 300 and 100 points at zoom 1 are 400 and 133 CSS pixels; pages are 16 pixels apart.
  await expect.poll(async () => (await tile(1500)).height, { timeout: 30_000 }).toBe(400);
  const before = await tile(1499);
  expect(before.height).toBe(133);
  expect((await tile(1500)).top).toBe(before.top + 133 + 16);
  await page.waitForSelector('.page-tile[data-page="1500"] canvas.page-canvas.shown', { timeout: 30_000 });
  const shown = await page.evaluate(
    () => (window as unknown as { viewerTest: { viewerState: { get(): { page: number } } } }).viewerTest.viewerState.get().page,
  );
  expect(shown).toBe(1500);
  expect((page as unknown as { errors: string[] }).errors).toEqual([]);
});

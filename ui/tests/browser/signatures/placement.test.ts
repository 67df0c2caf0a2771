// Placing a signature in the real UI (index.html) in Chromium: the markup bar's Signature button,
// the dialog, and the Signature tool putting the art where the page is pressed. The page picture
// and its thumbnail draw it too.
import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openFixtureInApp } from "../harness";

let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  page = await openFixtureInApp(browser, "markup.pdf", { width: 1000, height: 1300 });
});
afterAll(async () => {
  await browser?.close();
});

const tile = () => page.locator('.page-tile[data-page="1"]');

test("types a signature, uses it once and places it where the page is pressed", async () => {
  await page.getByRole("button", { name: "Markup" }).first().click();
  await page.getByRole("toolbar", { name: "Markup" }).getByRole("button", { name: "Signature", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Signatures" });
  await dialog.waitFor();
  // Without the desktop host the store answers with its error; the new signature still works.
  await page.getByRole("region", { name: "New signature" }).waitFor();
  await page.getByRole("tab", { name: "Type" }).click();
  await page.getByRole("textbox", { name: "Your name" }).fill("Ann Lee");
  await page.getByRole("button", { name: "Use once" }).click();
  await expect.poll(() => dialog.count()).toBe(0);

  const box = (await tile().boundingBox())!;
  const scale = box.width / 612;
  await page.mouse.click(box.x + 300 * scale, box.y + 200 * scale);
  const signature = tile().locator('.markup-layer > svg g[data-kind="signature"]');
  await expect.poll(() => signature.count(), { timeout: 20_000 }).toBeGreaterThan(0);
  // Drawn from glyph outlines once the signature fonts arrive.
  await expect.poll(() => signature.locator("path").first().getAttribute("d").then((d) => d?.length ?? 0), { timeout: 20_000 }).toBeGreaterThan(200);
  const drawn = (await signature.first().boundingBox())!;
  expect(Math.abs(drawn.x + drawn.width / 2 - (box.x + 300 * scale))).toBeLessThan(6);
  // The pointer is on the text's baseline: the letters stand on it, their middle above it.
  const pointerY = box.y + 200 * scale;
  expect(drawn.y + drawn.height / 2).toBeLessThan(pointerY - 6);
  expect(drawn.y + drawn.height).toBeGreaterThan(pointerY - 3);
  expect(await page.title()).toBe("● markup.pdf — Korvia Viewer");
});

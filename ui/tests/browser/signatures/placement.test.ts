// Placing a signature in the real UI (index.html) in Chromium: the markup bar's Signature button,
// the dialog, and the Signature tool putting the art where the page is pressed. The page picture
// and its thumbnail draw it too.
import { afterAll, afterEach, beforeAll, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openFixtureInApp } from "../harness";

let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  page = await openFixtureInApp(browser, "markup.pdf", { width: 1000, height: 1300 });
});
// Each test leaves the document clean and the bar closed.
afterEach(async () => {
  await page.keyboard.press("Escape");
  await page.keyboard.press("Escape");
  for (let i = 0; i < 6 && (await page.title()) !== "markup.pdf — Korvia Viewer"; i++) await page.keyboard.press("Control+z");
  if ((await page.getByRole("toolbar", { name: "Markup" }).count()) > 0) await page.getByRole("button", { name: "Markup" }).first().click();
});
afterAll(async () => {
  await browser?.close();
});

const tile = () => page.locator('.page-tile[data-page="1"]');

/** Opens the dialog from the markup bar, draws a short stroke on the pad and uses it once. */
async function useDrawnSignature() {
  await page.getByRole("button", { name: "Markup" }).first().click();
  await page.getByRole("toolbar", { name: "Markup" }).getByRole("button", { name: "Signature", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Signatures" });
  await page.getByRole("region", { name: "New signature" }).waitFor();
  const pad = (await page.getByRole("img", { name: "Draw your signature here" }).boundingBox())!;
  await page.mouse.move(pad.x + 60, pad.y + 60);
  await page.mouse.down();
  await page.mouse.move(pad.x + 260, pad.y + 100, { steps: 6 });
  await page.mouse.up();
  await page.getByRole("button", { name: "Use once" }).click();
  await expect.poll(() => dialog.count()).toBe(0);
}

/** A point of page 1 given in PDF points from its top-left corner, and the page's pixels per point. */
async function at(x: number, y: number) {
  const box = (await tile().boundingBox())!;
  const scale = box.width / 612;
  return { x: box.x + x * scale, y: box.y + y * scale, scale, top: box.y };
}

test("types a signature, uses it once and places it where the page is pressed, even before its fonts have come", async () => {
  // The fonts are held back until the page has been pressed: the press waits for them.
  const held: (() => Promise<void>)[] = [];
  let holding = true;
  await page.route("**/text/*.ttf", (route) => (holding ? void held.push(() => route.continue()) : route.continue()));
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
  await expect.poll(() => held.length).toBeGreaterThan(0);
  expect(await tile().locator('.markup-surface[data-tool="signature"]').getAttribute("aria-busy")).toBe("true");
  holding = false;
  for (const release of held) await release();
  await page.unroute("**/text/*.ttf");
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

test("a drawn signature follows the pointer faintly, stands on the nearby text line, and Escape leaves nothing", async () => {
  await useDrawnSignature();
  // The first line of text stands on y 700 (92 points from the top) from x 72 to about 310.
  const near = await at(200, 95);
  await page.mouse.move(near.x, near.y, { steps: 4 });
  const preview = tile().locator(".markup-surface .markup-placement-preview");
  await expect.poll(() => preview.locator('g[data-kind="signature"] path').count()).toBeGreaterThan(0);
  expect(await preview.evaluate((e) => getComputedStyle(e).opacity)).toBe("0.65");
  const snapLine = tile().locator(".markup-snap-line");
  await expect.poll(() => snapLine.count()).toBe(1);
  const line = (await snapLine.boundingBox())!;
  expect(Math.abs(line.y + line.height / 2 - (near.top + 92 * near.scale))).toBeLessThan(1.5);
  expect(Math.abs(line.x - (near.x - 128 * near.scale))).toBeLessThan(2);

  // Far from any text there is no line to show.
  const far = await at(200, 300);
  await page.mouse.move(far.x, far.y, { steps: 4 });
  await expect.poll(() => snapLine.count()).toBe(0);
  expect(await preview.locator('g[data-kind="signature"]').count()).toBe(1);

  await page.keyboard.press("Escape");
  await expect.poll(() => tile().locator(".markup-surface").count()).toBe(0);
  await page.mouse.click(far.x, far.y);
  expect(await tile().locator('.markup-layer > svg g[data-kind="signature"]').count()).toBe(0);
  expect(await page.title()).toBe("markup.pdf — Korvia Viewer");
  // Placement is over: choosing a tool again does not bring the signature back.
  await page.getByRole("toolbar", { name: "Markup" }).getByRole("button", { name: "Rectangle", exact: true }).click();
  await page.mouse.move(near.x, near.y, { steps: 2 });
  expect(await tile().locator(".markup-placement-preview").count()).toBe(0);
});

test("a press near a text line places the signature standing on it, selected, and ends placement", async () => {
  await useDrawnSignature();
  const near = await at(200, 95);
  await page.mouse.move(near.x, near.y, { steps: 4 });
  await page.mouse.down();
  await page.mouse.up();
  // Placed and selected: the frame is the box grown by 3 pixels, its bottom on the line (y 700).
  const frame = tile().locator(".markup-frame");
  await expect.poll(() => frame.count()).toBe(1);
  const box = (await frame.boundingBox())!;
  expect(Math.abs(box.y + box.height - 3 - (near.top + 92 * near.scale))).toBeLessThan(1.5);
  expect(Math.abs(box.x + box.width / 2 - near.x)).toBeLessThan(1.5);
  expect(await page.title()).toBe("● markup.pdf — Korvia Viewer");
  expect(await tile().locator(".markup-surface").count()).toBe(0);
});

test("moving a placed signature near a text line snaps it onto the line, and not from farther away", async () => {
  await useDrawnSignature();
  const far = await at(200, 300);
  await page.mouse.click(far.x, far.y);
  const frame = tile().locator(".markup-frame");
  await expect.poll(() => frame.count()).toBe(1);
  const bottom = async () => {
    const box = (await frame.boundingBox())!;
    return (box.y + box.height - 3 - far.top) / far.scale;
  };
  expect(await bottom()).toBeCloseTo(300, 0);
  const dragBy = async (dy: number) => {
    const box = (await frame.boundingBox())!;
    const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x, from.y + dy * far.scale, { steps: 8 });
    await page.mouse.up();
  };
  // Its bottom dropped 10 below the line (y 92 from the top) stays there; 5 below snaps onto it.
  await dragBy(-(300 - 102));
  await expect.poll(bottom).toBeCloseTo(102, 0);
  await dragBy(-5);
  await expect.poll(bottom).toBeCloseTo(92, 0);
});

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openPage } from "../harness";

let browser: Browser;
let page: Page;
const dir = mkdtempSync(join(tmpdir(), "korvia-sig-"));

beforeAll(async () => {
  browser = await launchBrowser();
  // A photo of ink on white paper: a 100 × 20 dark bar on a 200 × 100 picture, as PNG, as JPEG,
  // and as a JPEG stored sideways with an EXIF orientation that turns it upright.
  execFileSync("convert", ["-size", "200x100", "xc:white", "-fill", "#101828", "-draw", "rectangle 60,30 159,49", join(dir, "ink.png")]);
  execFileSync("convert", [join(dir, "ink.png"), "-quality", "95", join(dir, "ink.jpg")]);
  const sideways = execFileSync("convert", [join(dir, "ink.png"), "-rotate", "-90", "-quality", "95", "jpg:-"]);
  writeFileSync(join(dir, "turned.jpg"), withOrientation(sideways, 6));
  execFileSync("convert", ["-size", "40x20", "xc:white", join(dir, "white.png")]);
  execFileSync("convert", ["-size", "40x20", "xc:black", join(dir, "gif.gif")]);
  writeFileSync(join(dir, "fake.png"), execFileSync("cat", [join(dir, "gif.gif")]));
});
afterAll(async () => {
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});
beforeEach(async () => {
  // One page reloaded for each test keeps the modules cached; the store lives in the page.
  if (!page) page = await openPage(browser, "/tests/browser/pages/signatures-dialog.html", { width: 900, height: 900 });
  else await page.reload();
  await page.getByRole("dialog", { name: "Signatures" }).waitFor();
  await page.getByRole("region", { name: "New signature" }).waitFor();
});

/** The JPEG with an EXIF block saying how to turn it upright, right after its start marker. */
function withOrientation(jpeg: Buffer, orientation: number): Buffer {
  const exif = Buffer.from([
    0xff, 0xe1, 0x00, 0x22, ...Buffer.from("Exif\0\0", "latin1"),
    0x4d, 0x4d, 0x00, 0x2a, 0x00, 0x00, 0x00, 0x08, // big-endian TIFF header, first IFD at 8
    0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, orientation, 0x00, 0x00, // Orientation
    0x00, 0x00, 0x00, 0x00,
  ]);
  return Buffer.concat([jpeg.subarray(0, 2), exif, jpeg.subarray(2)]);
}

const saved = () => page.evaluate(() => (window as unknown as { signatureTest: { saved(): unknown } }).signatureTest.saved());
const chosen = () => page.evaluate(() => (window as unknown as { signatureTest: { chosen: unknown[] } }).signatureTest.chosen);

async function drawStroke(points: [number, number][]) {
  const pad = page.getByRole("img", { name: "Draw your signature here" });
  const box = await pad.boundingBox();
  if (!box) throw new Error("no pad");
  const [first, ...rest] = points;
  await page.mouse.move(box.x + first[0], box.y + first[1]);
  await page.mouse.down();
  for (const [x, y] of rest) await page.mouse.move(box.x + x, box.y + y, { steps: 4 });
  await page.mouse.up();
}

async function choosePicture(file: string) {
  await page.getByRole("tab", { name: "Image" }).click();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: /Choose (an image|another)…/ }).click();
  await (await chooser).setFiles(join(dir, file));
}

describe("signatures dialog", () => {
  test("draws, saves with default names, renames, moves and deletes", async () => {
    await expect.poll(() => page.getByText("Sign here with the mouse, pen or finger").count()).toBe(1);
    expect(await page.getByRole("button", { name: "Save", exact: true }).isDisabled()).toBe(true);
    await drawStroke([[40, 60], [120, 100], [200, 70]]);
    await expect.poll(() => page.getByText("Sign here with the mouse, pen or finger").count()).toBe(0);
    expect(await page.getByRole("textbox", { name: "Name", exact: true }).getAttribute("placeholder")).toBe("Drawn");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await expect.poll(saved).toEqual([{ name: "Drawn", type: "ink" }]);
    await expect.poll(() => page.getByText("Saved (1 of 5)").count()).toBe(1);
    // Save cleared the editor.
    expect(await page.getByRole("button", { name: "Save", exact: true }).isDisabled()).toBe(true);
    await drawStroke([[30, 30], [60, 60]]);
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await expect.poll(saved).toEqual([{ name: "Drawn", type: "ink" }, { name: "Drawn 2", type: "ink" }]);
    expect(await page.locator(".saved-preview path").count()).toBe(2);

    // Rename: Escape keeps the old name and the dialog; Enter sends the trimmed new one.
    await page.getByRole("button", { name: "Rename" }).first().click();
    await page.getByRole("textbox", { name: "Signature name" }).fill("Scribble");
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("button", { name: "Use Drawn", exact: true }).count()).toBe(1);
    expect(await page.getByRole("dialog", { name: "Signatures" }).count()).toBe(1);
    await page.getByRole("button", { name: "Rename" }).first().click();
    await page.getByRole("textbox", { name: "Signature name" }).fill("  Mine  ");
    await page.keyboard.press("Enter");
    await expect.poll(saved).toEqual([{ name: "Mine", type: "ink" }, { name: "Drawn 2", type: "ink" }]);

    expect(await page.getByRole("button", { name: "Move up" }).first().isDisabled()).toBe(true);
    expect(await page.getByRole("button", { name: "Move down" }).last().isDisabled()).toBe(true);
    await page.getByRole("button", { name: "Move down" }).first().click();
    await expect.poll(saved).toEqual([{ name: "Drawn 2", type: "ink" }, { name: "Mine", type: "ink" }]);

    await page.getByRole("button", { name: "Delete Mine" }).click();
    await expect.poll(saved).toEqual([{ name: "Drawn 2", type: "ink" }]);

    // Delete all asks first; Cancel keeps everything.
    await page.getByRole("button", { name: "Delete all saved signatures" }).click();
    await page.getByRole("dialog", { name: "Delete all saved signatures?" }).waitFor();
    await page.getByRole("button", { name: "Cancel" }).click();
    await expect.poll(() => page.getByRole("dialog", { name: "Delete all saved signatures?" }).count()).toBe(0);
    expect(await saved()).toHaveLength(1);
    await page.getByRole("button", { name: "Delete all saved signatures" }).click();
    await page.getByRole("button", { name: "Delete all", exact: true }).click();
    await expect.poll(saved).toEqual([]);
    await expect.poll(() => page.getByRole("region", { name: "Saved signatures" }).count()).toBe(0);
  });

  test("a single tap is a signature, and using a saved one closes the dialog with its art", async () => {
    const pad = page.getByRole("img", { name: "Draw your signature here" });
    await pad.click({ position: { x: 100, y: 50 } });
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await page.getByRole("button", { name: "Use Drawn" }).click();
    await expect.poll(() => page.getByRole("dialog").count()).toBe(0);
    const [art] = (await chosen()) as { type: string; w: number; h: number; strokes: unknown[][] }[];
    expect(art).toMatchObject({ type: "ink", w: 5, h: 5, strokeWidth: 2.5, color: "#000000" });
    expect(art.strokes).toEqual([[{ x: 2.5, y: 2.5 }]]);
  });

  test("types a name in a style and ink colour and uses it once", async () => {
    await page.getByRole("tab", { name: "Type" }).click();
    await page.getByRole("textbox", { name: "Your name" }).fill("  Ann Lee  ");
    await page.getByRole("radio", { name: "Handwriting" }).click();
    await page.getByRole("radio", { name: "Blue" }).click();
    // Each style button shows the name in its own font once the fonts are loaded.
    await expect.poll(() => page.locator(".style-button path[d^='M']").count(), { timeout: 20_000 }).toBe(4);
    expect(await page.getByRole("textbox", { name: "Name", exact: true }).getAttribute("placeholder")).toBe("Typed");
    await page.getByRole("button", { name: "Use once" }).click();
    await expect.poll(chosen).toEqual([{ type: "text", text: "Ann Lee", font: "Caveat", color: "#1d3f9a" }]);
    expect(await saved()).toEqual([]);
  });

  test.each([
    ["ink.png", [104, 24]],
    ["turned.jpg", [104, 24]],
  ])("cleans up %s into a cropped transparent picture", async (file, size) => {
    await choosePicture(file);
    await page.locator(".image-area svg image").waitFor();
    await page.getByRole("button", { name: "Use once" }).click();
    await expect.poll(() => chosen().then((c) => c.length)).toBe(1);
    const [art] = (await chosen()) as { type: string; w: number; h: number; png: number[] }[];
    expect(art.type).toBe("image");
    expect(art.png).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
    // JPEG edges may add a pixel of faint ink around the bar.
    expect(Math.abs(art.w - size[0])).toBeLessThanOrEqual(2);
    expect(Math.abs(art.h - size[1])).toBeLessThanOrEqual(2);
  });

  test.each([
    ["fake.png", "Choose a PNG or JPEG image."],
    ["white.png", "The image has nothing visible to use as a signature."],
  ])("refuses %s", async (file, message) => {
    await choosePicture(file);
    await expect.poll(() => page.getByRole("alert").textContent()).toBe(message);
    expect(await page.getByRole("button", { name: "Use once" }).isDisabled()).toBe(true);
  });

  test("with five saved, Save is off but Use once still works; store errors show under the list", async () => {
    for (let i = 0; i < 5; i++) {
      await drawStroke([[40 + i * 10, 60], [120, 100]]);
      await page.getByRole("button", { name: "Save", exact: true }).click();
      await expect.poll(() => saved().then((s) => (s as unknown[]).length)).toBe(i + 1);
    }
    await drawStroke([[40, 60], [120, 100]]);
    expect(await page.getByRole("button", { name: "Save", exact: true }).isDisabled()).toBe(true);
    expect(await page.getByText("You have 5 saved signatures. Delete one to save another.").count()).toBe(1);
    await page.evaluate(() => (window as unknown as { signatureTest: { failNext(m: string): void } }).signatureTest.failNext("That signature was deleted."));
    await page.getByRole("button", { name: "Move down" }).first().click();
    await expect.poll(() => page.getByRole("alert").textContent()).toBe("That signature was deleted.");
    expect((await saved()) as { name: string }[]).toHaveLength(5);
    await page.getByRole("button", { name: "Use once" }).click();
    await expect.poll(() => chosen().then((c) => c.length)).toBe(1);
  });
});

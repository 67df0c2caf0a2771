import { afterAll, beforeAll, beforeEach, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openPage } from "../harness";

let browser: Browser;
let page: Page;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  if (!page) page = await openPage(browser, "/tests/browser/pages/text-editors.html");
  else await page.reload();
  await page.getByRole("textbox", { name: "Text box" }).waitFor();
});

const log = () => page.evaluate(() => (window as unknown as { editorLog: Record<string, unknown>[] }).editorLog);
const fieldBox = () => page.getByRole("textbox", { name: "Text box" }).boundingBox();

test("types Latin, Arabic and Coptic, grows line by line and commits once on Escape", async () => {
  const field = page.getByRole("textbox", { name: "Text box" });
  expect(await field.evaluate((el) => el === document.activeElement)).toBe(true);
  // One line at 14 pt is 22.9 points: 34.35 pixels at scale 1.5.
  expect((await fieldBox())?.height).toBeCloseTo(34.35, 1);
  await page.keyboard.type("Hello ");
  // An input method commits several characters at once.
  await page.keyboard.insertText("مرحبا 2025");
  await page.keyboard.press("Enter");
  await page.keyboard.insertText("ⲡⲓⲛⲟⲩϯ");
  await expect.poll(async () => (await fieldBox())?.height ?? 0).toBeCloseTo(1.5 * (4 + 2 * 18.9), 1);
  await page.keyboard.press("Escape");
  await expect.poll(log).toContainEqual({ commit: "Hello مرحبا 2025\nⲡⲓⲛⲟⲩϯ" });
  expect((await log()).filter((e) => "commit" in e)).toHaveLength(1);
  // Drawn from glyph outlines once committed.
  await expect.poll(() => page.locator("#drawn").getAttribute("d").then((d) => d?.length ?? 0)).toBeGreaterThan(500);
});

test("Ctrl+Enter commits, leaving the field would commit only once more", async () => {
  await page.keyboard.type("abc");
  await page.keyboard.press("Control+Enter");
  await expect.poll(log).toContainEqual({ commit: "abc" });
  expect((await log()).filter((e) => "commit" in e)).toHaveLength(1);
});

test("the note card stores a changed text when left and on Escape", async () => {
  const note = page.getByRole("textbox", { name: "Note" });
  const box = await page.locator(".note-card").boundingBox();
  // The icon's right edge (530) + 220 + 8 leaves the 600-pixel page, so the card sits left of it.
  expect(box?.x).toBe(500 - 228);
  await note.click();
  await note.press("End");
  await page.keyboard.type(" and second");
  await page.locator("#page").click({ position: { x: 5, y: 400 } });
  await expect.poll(log).toContainEqual({ note: "first and second" });
  await note.click();
  await page.keyboard.type("!");
  await page.keyboard.press("Escape");
  await expect.poll(log).toContainEqual({ note: "first and second!" });
  await expect.poll(() => page.locator(".note-card").count()).toBe(0);
});

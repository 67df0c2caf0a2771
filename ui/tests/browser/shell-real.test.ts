// The real UI entry (index.html) in Chromium without the host: real engine, document and page view.
import { afterAll, afterEach, beforeAll, beforeEach, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { fileURLToPath } from "node:url";
import { launchBrowser, openPage } from "./harness";

const fixture = (name: string) => fileURLToPath(new URL(`../fixtures/${name}`, import.meta.url));

let browser: Browser;
let page: Page;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
// Each test starts the program afresh, so none depends on what another left open.
beforeEach(async () => {
  page = await openPage(browser, "/index.html");
});
afterEach(async () => {
  await page?.context().close();
});

/** Chooses fixture files in the file picker that `open` brings up. */
async function pick(open: () => Promise<void>, ...names: string[]) {
  const chooser = page.waitForEvent("filechooser");
  await open();
  await (await chooser).setFiles(names.map(fixture));
}

test("starts on the empty page with the program title and no errors", async () => {
  await expect.poll(() => page.locator(".empty-state h1").textContent()).toBe("Open a PDF");
  expect(await page.title()).toBe("Korvia Viewer");
  expect((page as Page & { errors: string[] }).errors).toEqual([]);
});

test("a picked PDF opens in a tab with its pages drawn", async () => {
  await pick(() => page.getByRole("button", { name: "Open file…" }).click(), "hello-world.pdf");
  await expect.poll(() => page.title(), { timeout: 20_000 }).toBe("hello-world.pdf — Korvia Viewer");
  await expect.poll(() => page.locator(".document-view canvas").count(), { timeout: 20_000 }).toBeGreaterThan(0);
  await expect.poll(() => page.locator(".title-bar .page-nav input").inputValue(), { timeout: 10_000 }).toBe("1");
  expect(await page.locator(".zoom-percent").isDisabled()).toBe(false);
});

test("a protected PDF asks for its password and opens with the right one", async () => {
  await pick(() => page.getByRole("button", { name: "Open file…" }).click(), "hello-world.pdf");
  await expect.poll(() => page.title(), { timeout: 20_000 }).toBe("hello-world.pdf — Korvia Viewer");
  // Chromium lets a page open its file picker only shortly after a click, and Ctrl+O alone does
  // not count as one.
  await pick(async () => {
    await page.locator(".title-bar .title-text").click();
    await page.keyboard.press("Control+o");
  }, "encrypted.pdf");
  const card = page.locator(".password-card");
  await expect.poll(() => card.locator("h2").textContent(), { timeout: 20_000 }).toBe("Password required");
  await card.getByPlaceholder("Password").fill("wrong");
  await page.keyboard.press("Enter");
  await expect.poll(() => card.locator(".card-error").textContent(), { timeout: 20_000 }).toBe("Incorrect password. Try again.");
  await card.getByPlaceholder("Password").fill("secret");
  await page.keyboard.press("Enter");
  await expect.poll(() => page.locator(".document-view canvas").count(), { timeout: 20_000 }).toBeGreaterThan(0);
  expect(await page.locator(".tab .tab-title").allTextContents()).toEqual(["hello-world.pdf", "encrypted.pdf"]);
  expect((page as Page & { errors: string[] }).errors).toEqual([]);
});

// The real UI entry (index.html) in Chromium without the host: real engine, document and page view.
import { expect, test } from "vitest";
import { fileURLToPath } from "node:url";
import { pageErrors, useEntryPage } from "./shellKit";

const fixture = (name: string) => fileURLToPath(new URL(`../fixtures/${name}`, import.meta.url));

const kit = useEntryPage();

/** Chooses fixture files in the file picker that `open` brings up. */
async function pick(open: () => Promise<void>, ...names: string[]) {
  const chooser = kit.page.waitForEvent("filechooser");
  await open();
  await (await chooser).setFiles(names.map(fixture));
}

test("starts on the empty page with the program title and no errors", async () => {
  await expect.poll(() => kit.page.locator(".empty-state h1").textContent()).toBe("Open a PDF");
  expect(await kit.page.title()).toBe("Korvia Viewer");
  expect(pageErrors(kit.page)).toEqual([]);
});

test("a picked PDF opens in a tab with its pages drawn", async () => {
  await pick(() => kit.page.getByRole("button", { name: "Open file…" }).click(), "hello-world.pdf");
  await expect.poll(() => kit.page.title(), { timeout: 20_000 }).toBe("hello-world.pdf — Korvia Viewer");
  await expect.poll(() => kit.page.locator(".document-view canvas").count(), { timeout: 20_000 }).toBeGreaterThan(0);
  await expect.poll(() => kit.page.locator(".title-bar .page-nav input").inputValue(), { timeout: 10_000 }).toBe("1");
  expect(await kit.page.locator(".zoom-percent").isDisabled()).toBe(false);
});

test("a protected PDF asks for its password and opens with the right one", async () => {
  await pick(() => kit.page.getByRole("button", { name: "Open file…" }).click(), "hello-world.pdf");
  await expect.poll(() => kit.page.title(), { timeout: 20_000 }).toBe("hello-world.pdf — Korvia Viewer");
  // Chromium lets a page open its file picker only shortly after a click, and Ctrl+O alone does
  // not count as one.
  await pick(async () => {
    await kit.page.locator(".title-bar .title-text").click();
    await kit.page.keyboard.press("Control+o");
  }, "encrypted.pdf");
  const card = kit.page.locator(".password-card");
  await expect.poll(() => card.locator("h2").textContent(), { timeout: 20_000 }).toBe("Password required");
  await card.getByPlaceholder("Password").fill("wrong");
  await kit.page.keyboard.press("Enter");
  await expect.poll(() => card.locator(".card-error").textContent(), { timeout: 20_000 }).toBe("Incorrect password. Try again.");
  await card.getByPlaceholder("Password").fill("secret");
  await kit.page.keyboard.press("Enter");
  await expect.poll(() => kit.page.locator(".document-view canvas").count(), { timeout: 20_000 }).toBeGreaterThan(0);
  expect(await kit.page.locator(".tab .tab-title").allTextContents()).toEqual(["hello-world.pdf", "encrypted.pdf"]);
  expect(pageErrors(kit.page)).toEqual([]);
});

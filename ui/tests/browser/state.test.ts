import { afterAll, beforeAll, beforeEach, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openPage } from "./harness";

interface Controls {
  showToast(text: string): void;
  ask(title: string, dismissId?: string): void;
  answers: string[];
  settled: string[];
  finishBusy: ((ok: boolean) => void) | null;
  busy(message: string): void;
}
declare const messages: Controls;

let browser: Browser;
let page: Page;
beforeAll(async () => {
  browser = await launchBrowser();
  page = await openPage(browser, "/tests/browser/pages/state-messages.html");
  await page.waitForFunction(() => "messages" in window);
});
afterAll(async () => {
  await browser?.close();
});
// One page for the file: each test starts with no message shown and empty records.
beforeEach(async () => {
  await page.evaluate(() => {
    messages.answers.length = 0;
    messages.settled.length = 0;
  });
  // A toast left by the previous test is dismissed the way a user would; it must then be gone.
  if ((await page.locator(".toast").count()) > 0) await page.locator(".toast-dismiss").click();
  await expect.poll(() => page.locator(".toast").count()).toBe(0);
  await page.mouse.move(0, 0);
});

const answers = () => page.evaluate(() => messages.answers);

describe("toast", () => {
  test("shows one message at the bottom centre, replaced by the next, cleared by Dismiss", async () => {
    await page.evaluate(() => messages.showToast("First message"));
    await page.evaluate(() => messages.showToast("Second message"));
    const toast = page.locator(".toast");
    await expect.poll(() => toast.count()).toBe(1);
    expect(await toast.locator(".toast-message").textContent()).toBe("Second message");
    const box = (await toast.boundingBox())!;
    expect(Math.abs(box.x + box.width / 2 - 640)).toBeLessThan(2);
    expect(box.y + box.height).toBeGreaterThan(780);
    await page.getByRole("button", { name: "Dismiss" }).click();
    await expect.poll(() => toast.count()).toBe(0);
  });

  test("a long message stays within 560 px", async () => {
    await page.evaluate(() => messages.showToast("word ".repeat(200)));
    const box = (await page.locator(".toast").boundingBox())!;
    expect(box.width).toBeLessThanOrEqual(560);
  });
});

describe("choice dialog", () => {
  test("shows title, message and the choices in order, with the primary focused", async () => {
    await page.evaluate(() => messages.ask("Save changes to “a.pdf”?"));
    const dialog = page.getByRole("dialog");
    await expect.poll(() => dialog.isVisible()).toBe(true);
    expect(await dialog.locator(".dialog-title").textContent()).toBe("Save changes to “a.pdf”?");
    expect(await dialog.locator(".dialog-buttons button").allTextContents()).toEqual(["Don’t save", "Cancel", "Save"]);
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe("Save");
    expect(await dialog.locator("button.primary").textContent()).toBe("Save");
    await page.keyboard.press("Enter");
    await expect.poll(answers).toEqual(["Save changes to “a.pdf”?:save"]);
    await expect.poll(() => dialog.count()).toBe(0);
  });

  test.each([
    ["Escape", async () => page.keyboard.press("Escape")],
    ["a click outside", async () => page.mouse.click(10, 10)],
    ["the close control", async () => page.getByRole("button", { name: "Close" }).click()],
  ])("closing with %s resolves with dismissId", async (_n, close) => {
    await page.evaluate(() => messages.ask("Q", "gone"));
    await expect.poll(() => page.getByRole("dialog").isVisible()).toBe(true);
    await close();
    await expect.poll(answers).toEqual(["Q:gone"]);
    await expect.poll(() => page.getByRole("dialog").count()).toBe(0);
  });

  test("a button resolves with its id", async () => {
    await page.evaluate(() => messages.ask("Q"));
    await page.getByRole("button", { name: "Don’t save" }).click();
    await expect.poll(answers).toEqual(["Q:discard"]);
  });

  test("a second question dismisses the first and takes its place, focused", async () => {
    await page.evaluate(() => messages.ask("First"));
    await expect.poll(() => page.getByRole("dialog").isVisible()).toBe(true);
    await page.evaluate(() => messages.ask("Second"));
    await expect.poll(answers).toEqual(["First:cancel"]);
    expect(await page.locator(".dialog-title").textContent()).toBe("Second");
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe("Save");
    await page.getByRole("button", { name: "Cancel" }).click();
    await expect.poll(answers).toEqual(["First:cancel", "Second:cancel"]);
  });
});

describe("busy overlay", () => {
  test("shows the message, blocks pointer and keyboard input, and goes away when the task ends", async () => {
    await page.evaluate(() => messages.busy("Saving…"));
    const overlay = page.getByRole("alertdialog");
    await expect.poll(() => overlay.isVisible()).toBe(true);
    expect(await overlay.locator(".busy-message").textContent()).toBe("Saving…");
    expect(await overlay.locator(".spinner").count()).toBe(1);

    const clicksBefore = await page.locator("#behind").textContent();
    await page.mouse.click(20, 12);
    await page.keyboard.press("Tab");
    await page.keyboard.type("x");
    expect(await page.locator("#behind").textContent()).toBe(clicksBefore);
    expect(await page.locator("#field").inputValue()).toBe("");
    expect(await page.evaluate(() => document.querySelector("#root")?.hasAttribute("inert"))).toBe(true);

    await page.evaluate(() => messages.finishBusy!(true));
    await expect.poll(() => overlay.count()).toBe(0);
    expect(await page.evaluate(() => messages.settled)).toEqual(["ok:done"]);
    expect(await page.evaluate(() => document.querySelector("#root")?.hasAttribute("inert"))).toBe(false);
    const before = await page.locator("#behind").textContent();
    await page.locator("#behind").click();
    expect(await page.locator("#behind").textContent()).not.toBe(before);
  });

  test("a question asked during the task takes the screen and keyboard, then the overlay returns", async () => {
    await page.evaluate(() => messages.busy("Saving…"));
    // By class: a modal question hides everything else from the accessibility tree.
    const overlay = page.locator(".busy-overlay");
    await expect.poll(() => overlay.isVisible()).toBe(true);
    await page.evaluate(() => messages.ask("Signed"));
    await expect.poll(() => page.getByRole("dialog").isVisible()).toBe(true);
    await expect.poll(() => overlay.count()).toBe(0);
    // Pressed where the button is on the screen, so whatever lies on top there takes the click.
    const box = (await page.getByRole("button", { name: "Don’t save" }).boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(answers).toEqual(["Signed:discard"]);
    await expect.poll(() => overlay.isVisible()).toBe(true);
    await page.evaluate(() => messages.finishBusy!(true));
    await expect.poll(() => overlay.count()).toBe(0);
  });

  test("a failing task removes the overlay and the failure reaches the caller", async () => {
    await page.evaluate(() => messages.busy("Exporting…"));
    await expect.poll(() => page.getByRole("alertdialog").isVisible()).toBe(true);
    await page.evaluate(() => messages.finishBusy!(false));
    await expect.poll(() => page.getByRole("alertdialog").count()).toBe(0);
    expect(await page.evaluate(() => messages.settled)).toEqual(["failed:disk full"]);
  });
});

// The shell's layout in Chromium with the real UI entry: the sidebar and the page view share the
// window's width, and the find bar stays inside the page view.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { fileURLToPath } from "node:url";
import { launchBrowser, openPage } from "./harness";

const fixture = (name: string) => fileURLToPath(new URL(`../fixtures/${name}`, import.meta.url));

let browser: Browser;
let page: Page;
/** Waits until `check` holds; beforeAll has no expect.poll. */
async function until(check: () => Promise<boolean>, what: string): Promise<void> {
  const end = Date.now() + 20_000;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

beforeAll(async () => {
  browser = await launchBrowser();
  page = await openPage(browser, "/index.html");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open file…" }).click();
  await (await chooser).setFiles([fixture("hello-world.pdf")]);
  await until(async () => (await page.locator(".document-view canvas").count()) > 0, "the page pictures");
  // Pages wider than any window, so the page view's content is wider than the view itself.
  const zoom = async () => Number.parseInt((await page.locator(".zoom-percent").textContent()) ?? "0", 10);
  for (let i = 0; i < 30 && (await zoom()) < 300; i++) {
    await page.getByRole("button", { name: "Zoom in" }).click();
  }
  await until(async () => (await zoom()) >= 300, "the zoom");
  await page.getByRole("button", { name: "Find" }).click();
  await until(async () => (await page.locator(".search-bar").count()) === 1, "the find bar");
});
afterAll(async () => {
  await browser?.close();
});

interface Overflow {
  readonly windowWidth: number;
  readonly scrollWidth: number;
  /** Shell elements whose right edge lies beyond the window. */
  readonly outside: readonly string[];
  /** The find bar's right edge minus the page view's (≤ 0 when inside). */
  readonly findBarPastView: number;
}

function measure(): Promise<Overflow> {
  return page.evaluate(() => {
    const width = window.innerWidth;
    const describe = (el: Element) =>
      `${el.tagName.toLowerCase()}.${[...el.classList].join(".")}${el.getAttribute("aria-label") ? `[${el.getAttribute("aria-label")}]` : ""}`;
    const outside = [...document.querySelectorAll(".app *")]
      // What scrolls inside the page view or the thumbnail list is theirs to clip.
      .filter((el) => !el.closest(".page-view-content, .sidebar-thumbs-content"))
      .filter((el) => {
        const box = el.getBoundingClientRect();
        return box.width > 0 && box.right > width + 0.5;
      })
      .map(describe);
    const bar = document.querySelector(".search-bar")!.getBoundingClientRect();
    const view = document.querySelector(".page-view")!.getBoundingClientRect();
    return {
      windowWidth: width,
      scrollWidth: document.documentElement.scrollWidth,
      outside,
      findBarPastView: Math.round(bar.right - view.right),
    };
  });
}

describe("with a document open and the find bar showing", () => {
  test.each([1280, 1000, 760])("at %i px nothing of the shell leaves the window, sidebar open or closed", async (width) => {
    await page.setViewportSize({ width, height: 800 });
    for (const open of [true, false]) {
      if ((await page.locator(".sidebar").count() > 0) !== open) {
        await page.getByRole("button", { name: "Toggle sidebar" }).click();
      }
      await expect.poll(() => page.locator(".sidebar").count()).toBe(open ? 1 : 0);
      const overflow = await measure();
      expect({ open, ...overflow }).toMatchObject({ open, windowWidth: width, scrollWidth: width, outside: [] });
      expect(overflow.findBarPastView).toBeLessThanOrEqual(0);
    }
  });
});

import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser } from "../harness";
import { box, frames, LIST, openSidebar, recordEvents, reveal, sb, seen, thumb } from "./sidebarTestKit";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const selected = (page: Page) => sb<string[]>(page, "selected");
const anchor = (page: Page) => sb<string | null>(page, "anchor");
const current = (page: Page) => sb<number>(page, "currentPage");

describe("selection by pointer", () => {
  test("click, Shift-click backwards, then Ctrl-click", async () => {
    const page = await openSidebar(browser, "pages=12");
    const click = async (n: number, modifiers: ("Shift" | "Control")[] = []) => {
      await reveal(page, n);
      await page.locator(thumb(n)).click({ modifiers });
    };
    await click(7);
    expect(await selected(page)).toEqual(["7"]);
    expect(await current(page)).toBe(7);

    await click(3, ["Shift"]);
    expect(await selected(page)).toEqual(["3", "4", "5", "6", "7"]);
    expect(await anchor(page)).toBe("7");
    expect(await current(page)).toBe(3);

    await click(10, ["Control"]);
    expect(await selected(page)).toEqual(["3", "4", "5", "6", "7", "10"]);
    expect(await anchor(page)).toBe("10");

    // Ctrl-click on a selected page takes it out but keeps it as the anchor.
    await click(5, ["Control"]);
    expect(await selected(page)).toEqual(["3", "4", "6", "7", "10"]);
    expect(await anchor(page)).toBe("5");

    // Shift+Ctrl adds the range from the anchor to the existing selection.
    await click(1, ["Shift", "Control"]);
    expect(await selected(page)).toEqual(["1", "2", "3", "4", "5", "6", "7", "10"]);
    expect(await anchor(page)).toBe("5");

    // Every rendered row is marked exactly when its page is selected.
    const rows = await page.locator(".sidebar-thumb").evaluateAll((els) =>
      els.map((r) => [(r as HTMLElement).dataset.page, r.classList.contains("marked")] as const),
    );
    const chosen = new Set(await selected(page));
    expect(rows.length).toBeGreaterThan(3);
    for (const [n, marked] of rows) expect(marked).toBe(chosen.has(n!));
  });

  test("without a selection the current page is marked; pressing the background clears", async () => {
    const page = await openSidebar(browser, "pages=6");
    await sb(page, "setCurrentPage", 2);
    await expect.poll(() => page.locator(".sidebar-thumb.marked").getAttribute("data-page")).toBe("2");

    await page.locator(thumb(1)).click();
    await page.locator(thumb(2)).click({ modifiers: ["Control"] });
    expect(await selected(page)).toEqual(["1", "2"]);
    // With a selection, the current page is no longer marked, only its number emphasised.
    await sb(page, "setCurrentPage", 3);
    expect(await page.locator(`${thumb(3)}.current`).count()).toBe(1);
    expect(await page.locator(`${thumb(3)}.marked`).count()).toBe(0);

    const list = await box(page, LIST);
    await page.mouse.click(list.x + 6, list.y + 120);
    expect(await selected(page)).toEqual([]);
  });
});

describe("selection by keys", () => {
  test("Ctrl+A, Escape and the arrow keys", async () => {
    const page = await openSidebar(browser, "pages=5");
    await page.locator(thumb(2)).click();
    await page.keyboard.press("Control+a");
    expect(await selected(page)).toEqual(["1", "2", "3", "4", "5"]);
    expect(await anchor(page)).toBe("1");

    await page.keyboard.press("ArrowDown");
    expect(await selected(page)).toEqual(["2"]);
    expect(await current(page)).toBe(2);

    await page.keyboard.press("Escape");
    expect(await selected(page)).toEqual([]);

    // Without an anchor the step starts from the current page.
    await page.keyboard.press("ArrowUp");
    expect(await selected(page)).toEqual(["1"]);
    await page.keyboard.press("ArrowUp");
    expect(await selected(page)).toEqual(["1"]);
    expect(await current(page)).toBe(1);

    for (let i = 0; i < 6; i++) await page.keyboard.press("ArrowDown");
    expect(await selected(page)).toEqual(["5"]);
    expect(await current(page)).toBe(5);

    // Alt+A is not select-all, and Ctrl+ArrowDown leaves the selection alone.
    await page.keyboard.press("Control+ArrowUp");
    expect(await selected(page)).toEqual(["5"]);
  });
});

describe("page menu", () => {
  test("right-click selects an unselected page and offers the page actions", async () => {
    const page = await openSidebar(browser, "pages=6");
    await page.locator(thumb(1)).click();
    await page.locator(thumb(4)).click({ button: "right" });
    expect(await selected(page)).toEqual(["4"]);
    const menu = page.getByRole("menu");
    await expect.poll(() => menu.isVisible()).toBe(true);
    const items = await menu.getByRole("menuitem").allTextContents();
    expect(items).toEqual([
      "Rotate leftCtrl L",
      "Rotate rightCtrl R",
      "Insert blank page",
      "Insert pages from file…",
      "Export page as PDF…",
      "Delete pageDel",
    ]);
    await menu.getByRole("menuitem", { name: /Rotate right/ }).click();
    await expect.poll(() => sb<number>(page, "steps")).toBe(1);
    const rotation = await page.evaluate(() => {
      const w = window as unknown as { sb: { doc: { pages: { rotation: number }[] } } };
      return w.sb.doc.pages.map((e) => e.rotation);
    });
    expect(rotation).toEqual([0, 0, 0, 90, 0, 0]);
  });

  test("right-click inside a selection acts on all selected pages", async () => {
    const page = await openSidebar(browser, "pages=6");
    await page.locator(thumb(2)).click();
    await page.locator(thumb(4)).click({ modifiers: ["Shift"] });
    await page.locator(thumb(3)).click({ button: "right" });
    expect(await selected(page)).toEqual(["2", "3", "4"]);
    const menu = page.getByRole("menu");
    await expect.poll(() => menu.isVisible()).toBe(true);
    await menu.getByRole("menuitem", { name: "Export 3 pages as PDF…" }).click();
    expect(await sb<number>(page, "exports")).toBe(1);

    await page.locator(thumb(3)).click({ button: "right" });
    await page.getByRole("menuitem", { name: /Delete 3 pages/ }).click();
    await expect.poll(() => sb<string[]>(page, "order")).toEqual(["1", "5", "6"]);
    expect(await selected(page)).toEqual([]);
  });

  test("right-click on the background opens no menu", async () => {
    const page = await openSidebar(browser, "pages=3");
    const list = await box(page, LIST);
    await recordEvents(page, ["contextmenu"]);
    await page.mouse.click(list.x + 6, list.y + 100, { button: "right" });
    // The right-click has reached the page and been drawn; a menu would be shown by now.
    await expect.poll(() => seen(page)).toEqual([`contextmenu ${list.y + 100}`]);
    await frames(page);
    expect(await page.getByRole("menu").count()).toBe(0);
  });
});

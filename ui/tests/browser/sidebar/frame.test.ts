import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser } from "../harness";
import { box, LIST, openSidebar, reveal, sb, thumb } from "./sidebarTestKit";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const stored = (page: Page) => page.evaluate(() => localStorage.getItem("korvia.sidebar"));
const sidebarWidth = async (page: Page) => (await box(page, 'aside[aria-label="Sidebar"]')).width;

describe("sidebar frame", () => {
  test("the resize handle sets, clamps and resets the width, which survives a reload", async () => {
    const page = await openSidebar(browser, "pages=3");
    const handle = await box(page, '[aria-label="Resize sidebar"]');
    expect(handle.width).toBe(6);
    const x = handle.x + 3;
    const y = handle.y + 200;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 60, y, { steps: 3 });
    expect(await sidebarWidth(page)).toBe(268);
    await page.mouse.move(x + 900, y, { steps: 3 });
    expect(await sidebarWidth(page)).toBe(440);
    await page.mouse.move(x - 300, y, { steps: 3 });
    expect(await sidebarWidth(page)).toBe(150);
    await page.mouse.move(x + 92, y, { steps: 3 });
    await page.mouse.up();
    expect(await sidebarWidth(page)).toBe(300);
    // Thumbnails follow the width: 300 − 56.
    expect((await box(page, `${thumb(1)} .sidebar-thumb-picture`)).width).toBe(244);

    await expect.poll(() => stored(page)).toBe('{"open":true,"width":300,"tab":"thumbnails"}');
    await page.reload();
    await page.waitForSelector("body[data-ready='1']");
    expect(await sidebarWidth(page)).toBe(300);

    await page.locator('[aria-label="Resize sidebar"]').dblclick();
    expect(await sidebarWidth(page)).toBe(208);
  });

  test.each([
    ["a stored width of 1000 loads as 440", '{"open":true,"width":1000}', 440],
    ["a stored width that is not a number loads as 208", '{"open":true,"width":"wide"}', 208],
  ])("%s", async (_name, value, width) => {
    const page = await openSidebar(browser, "pages=2&closed=1", value);
    expect(await sidebarWidth(page)).toBe(width);
  });

  test("a closed sidebar draws nothing and shows no thumbnails", async () => {
    const page = await openSidebar(browser, "pages=2&closed=1", '{"open":"yes"}');
    expect(await page.locator("aside").count()).toBe(0);
    expect(await sb(page, "showingThumbnails")).toBe(false);
    await sb(page, "setSidebar", { open: true });
    await expect.poll(() => sb(page, "showingThumbnails")).toBe(true);
  });
});

describe("contents", () => {
  test("no tab buttons without an outline, even when the stored tab is contents", async () => {
    const page = await openSidebar(browser, "pages=3&closed=1", '{"open":true,"tab":"contents"}');
    await page.waitForSelector(thumb(1));
    expect(await page.getByRole("tab").count()).toBe(0);
    expect(await page.locator('[aria-label="Contents"]').count()).toBe(0);
    expect(await sb(page, "showingThumbnails")).toBe(true);
    expect(await sb<{ tab: string }>(page, "sidebar")).toMatchObject({ tab: "contents" });
  });

  test("the tree starts collapsed, expands, goes to pages and greys removed pages", async () => {
    const page = await openSidebar(browser, "pages=6&outline=1");
    await page.locator(thumb(2)).click();
    expect(await sb(page, "selected")).toEqual(["2"]);
    await page.getByRole("tab", { name: "Contents" }).click();
    // Leaving the thumbnail list clears the page selection.
    expect(await sb(page, "selected")).toEqual([]);
    const tree = page.getByRole("tree", { name: "Contents" });
    await tree.waitFor();
    expect(await sb(page, "showingThumbnails")).toBe(false);
    expect(await tree.locator(".sidebar-outline-title").allTextContents()).toEqual([
      "Introduction",
      "Part One",
      "Broken link",
    ]);

    await tree.getByRole("button", { name: "Expand" }).click();
    expect(await tree.locator(".sidebar-outline-title").allTextContents()).toEqual([
      "Introduction",
      "Part One",
      "Chapter A",
      "Chapter B",
      "Broken link",
    ]);
    // Double-clicking a title toggles it too.
    await tree.getByRole("button", { name: "Chapter B" }).dblclick();
    const sectionRow = tree.locator('[data-path="/1/1/0"]');
    await sectionRow.waitFor();
    expect(await sectionRow.evaluate((el) => (el as HTMLElement).style.paddingLeft)).toBe("32px");
    expect(await tree.locator('[data-path="/0"]').evaluate((el) => (el as HTMLElement).style.paddingLeft)).toBe("4px");

    await tree.getByRole("button", { name: "Chapter A" }).click();
    expect(await sb(page, "currentPage")).toBe(3);
    expect(await tree.locator('[data-path="/1/0"] .sidebar-outline-page').textContent()).toBe("3");

    const broken = tree.getByRole("button", { name: "Broken link" });
    expect(await broken.isDisabled()).toBe(true);
    expect(await broken.getAttribute("title")).toBe("Broken link (page removed)");

    // Delete page 3: "Chapter A" loses its page; later entries move one number down.
    await sb(page, "selectPage", 2);
    await sb(page, "deleteSelected");
    const chapterA = tree.getByRole("button", { name: "Chapter A" });
    await expect.poll(() => chapterA.isDisabled()).toBe(true);
    expect(await chapterA.getAttribute("title")).toBe("Chapter A (page removed)");
    expect(await tree.locator('[data-path="/1/0"] .sidebar-outline-page').count()).toBe(0);
    expect(await tree.locator('[data-path="/1/1/0"] .sidebar-outline-page').textContent()).toBe("4");

    // The choice of tab is remembered.
    await expect.poll(() => stored(page)).toContain('"tab":"contents"');
  });
});

describe("thumbnails", () => {
  test("a 1 × 10 point page is capped at 1.3 × the width and much narrower", async () => {
    const page = await openSidebar(browser, "pages=3&tall=2");
    const normal = await box(page, `${thumb(1)} .sidebar-thumb-picture`);
    const tall = await box(page, `${thumb(2)} .sidebar-thumb-picture`);
    expect(normal).toMatchObject({ width: 152, height: 197 });
    expect(tall).toMatchObject({ width: 20, height: 198 });
  });

  test("pictures come from the cache; hidden markup renders and caches separately", async () => {
    const page = await openSidebar(browser, "pages=2");
    await sb(page, "markWithMarkup", 0);
    const picture = page.locator(`${thumb(1)} img`);
    await expect.poll(() => picture.getAttribute("src")).toMatch(/^blob:/);
    const withMarkup = await picture.getAttribute("src");

    await sb(page, "setHidden", true);
    await expect.poll(() => picture.getAttribute("src")).not.toBe(withMarkup);
    const keys = await page.evaluate(() => {
      const w = window as unknown as {
        sb: {
          doc: { pages: unknown[]; lookKeyOf(e: unknown): string; thumbnails: { has(k: string): boolean } };
          engine: { renders: { n: number; scale: number; hideMarkup: boolean }[] };
        };
      };
      const look = w.sb.doc.lookKeyOf(w.sb.doc.pages[0]);
      return {
        look,
        marked: w.sb.doc.thumbnails.has(`${look}@256`),
        bare: w.sb.doc.thumbnails.has(`${look}:bare@256`),
        renders: w.sb.engine.renders.filter((r) => r.n === 1),
      };
    });
    expect(keys.look).toMatch(/:m\d+$/);
    expect(keys).toMatchObject({ marked: true, bare: true });
    // The first render may be of the page before its markup was added.
    expect(keys.renders.slice(-2).map((r) => r.hideMarkup)).toEqual([false, true]);
    // 256 device pixels for a 612 point wide page.
    expect(keys.renders[0].scale).toBeCloseTo(256 / 612, 6);

    // Back to showing markup: the cached picture is shown again without a new render.
    await sb(page, "setHidden", false);
    await expect.poll(() => picture.getAttribute("src")).toBe(withMarkup);
    const renders = await page.evaluate(
      () => (window as unknown as { sb: { engine: { renders: { n: number }[] } } }).sb.engine.renders.filter((r) => r.n === 1).length,
    );
    expect(renders).toBe(keys.renders.length);
  });

  test("only rows near the visible area exist, and the list follows the current page", async () => {
    const page = await openSidebar(browser, "pages=60");
    const shown = () =>
      page.locator(".sidebar-thumb").evaluateAll((rows) => rows.map((r) => Number((r as HTMLElement).dataset.page)));
    const first = await shown();
    expect(first[0]).toBe(1);
    expect(first.length).toBeLessThan(12);

    await sb(page, "setCurrentPage", 40);
    await expect.poll(async () => (await shown()).includes(40)).toBe(true);
    const list = await box(page, LIST);
    const row = await box(page, `${thumb(40)} .sidebar-thumb-picture`);
    expect(row.y - 10).toBeGreaterThanOrEqual(list.y - 1);
    expect(row.y + row.height + 22).toBeLessThanOrEqual(list.y + list.height + 1);
    expect((await shown())[0]).toBeGreaterThan(30);
    await reveal(page, 60);
    expect((await shown()).at(-1)).toBe(60);
  });
});

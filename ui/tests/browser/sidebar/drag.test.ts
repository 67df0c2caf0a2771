import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser } from "../harness";
import { box, frames, LIST, openSidebar, recordEvents, reveal, sb, seen, thumb, thumbCentre } from "./sidebarTestKit";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

// Landscape pages: 152 × 117 thumbnails, 149 px rows; the 600 px list shows four of them.
const LANDSCAPE = "w=792&h=612";
const order = (page: Page) => sb<string[]>(page, "order");
const steps = (page: Page) => sb<number>(page, "steps");

async function press(page: Page, n: number): Promise<{ x: number; y: number }> {
  const at = await thumbCentre(page, n);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  return at;
}

/** Top of the thumbnail picture of page n: between the centres of pages n − 1 and n. */
async function gapAbove(page: Page, n: number): Promise<number> {
  return (await box(page, `${thumb(n)} .sidebar-thumb-picture`)).y;
}

describe("reordering by drag", () => {
  test("dragging page 1 between pages 3 and 4 gives 2, 3, 1, 4 in one step", async () => {
    const page = await openSidebar(browser, `pages=6&${LANDSCAPE}`);
    const start = await press(page, 1);
    const target = await gapAbove(page, 4);
    await page.mouse.move(start.x, start.y + 20, { steps: 4 });
    await page.mouse.move(start.x + 10, target, { steps: 8 });

    await expect.poll(() => page.locator(".sidebar-drag-badge").textContent()).toBe("1 page");
    expect(await page.locator(thumb(1)).evaluate((el) => getComputedStyle(el).opacity)).toBe("0.4");
    await expect.poll(() => page.locator(".sidebar-insertion-bar").getAttribute("data-gap")).toBe("3");
    const bar = await box(page, ".sidebar-insertion-bar");
    const list = await box(page, LIST);
    expect(bar.height).toBe(3);
    expect(bar.x - list.x).toBe(12);
    expect(Math.round(target - bar.y)).toBe(7);

    await page.mouse.up();
    expect(await order(page)).toEqual(["2", "3", "1", "4", "5", "6"]);
    expect(await steps(page)).toBe(1);
    expect(await page.locator(".sidebar-drag-badge").count()).toBe(0);
    expect(await page.locator(".sidebar-insertion-bar").count()).toBe(0);
    // The click the release causes is ignored: the dragged page stays the only selection.
    expect(await sb(page, "selected")).toEqual(["1"]);
  });

  test("a 4 px move and release is a click, not a drag", async () => {
    const page = await openSidebar(browser, `pages=6&${LANDSCAPE}`);
    const at = await press(page, 2);
    await recordEvents(page, ["pointermove"]);
    await page.mouse.move(at.x, at.y + 4, { steps: 4 });
    // The last move has reached the page and been drawn; a drag would show its badge by now.
    await expect.poll(async () => (await seen(page)).at(-1)).toBe(`pointermove ${at.y + 4}`);
    await frames(page);
    expect(await page.locator(".sidebar-drag-badge").count()).toBe(0);
    await page.mouse.up();
    expect(await order(page)).toEqual(["1", "2", "3", "4", "5", "6"]);
    expect(await steps(page)).toBe(0);
    expect(await sb(page, "selected")).toEqual(["2"]);
    expect(await sb(page, "currentPage")).toBe(2);
  });

  test("a drag released over the pressed page is no click", async () => {
    const page = await openSidebar(browser, `pages=6&${LANDSCAPE}`);
    await page.locator(thumb(3)).click();
    const at = await press(page, 1);
    await page.mouse.move(at.x + 12, at.y + 6, { steps: 4 });
    await expect.poll(() => page.locator(".sidebar-drag-badge").count()).toBe(1);
    await page.mouse.up();
    expect(await order(page)).toEqual(["1", "2", "3", "4", "5", "6"]);
    expect(await steps(page)).toBe(0);
    expect(await sb(page, "selected")).toEqual(["1"]);
    expect(await sb(page, "currentPage")).toBe(3);
  });

  test("Escape during the drag keeps the order, and the release is no click", async () => {
    const page = await openSidebar(browser, `pages=6&${LANDSCAPE}`);
    await page.locator(thumb(5)).click();
    const start = await press(page, 1);
    await page.mouse.move(start.x, (await gapAbove(page, 4)) + 5, { steps: 8 });
    await expect.poll(() => page.locator(".sidebar-drag-badge").count()).toBe(1);
    await page.keyboard.press("Escape");
    expect(await page.locator(".sidebar-drag-badge").count()).toBe(0);
    expect(await page.locator(".sidebar-insertion-bar").count()).toBe(0);
    await page.mouse.up();
    expect(await order(page)).toEqual(["1", "2", "3", "4", "5", "6"]);
    expect(await steps(page)).toBe(0);
    // The drag made page 1 the selection; Escape was taken by the drag, not by the list.
    expect(await sb(page, "selected")).toEqual(["1"]);
  });

  test.each([
    ["above the list goes to the first gap", "above", ["2", "3", "1", "4"]],
    ["below the list goes to the last gap", "below", ["1", "4", "2", "3"]],
  ])("a release %s", async (_name, where, expected) => {
    // Four rows fit the list, so it cannot scroll and the clamped height finds an end gap.
    const page = await openSidebar(browser, `pages=4&${LANDSCAPE}&frame=700`);
    await page.locator(thumb(2)).click();
    await page.locator(thumb(3)).click({ modifiers: ["Shift"] });
    const start = await press(page, 3);
    const list = await box(page, LIST);
    const y = where === "above" ? list.y - 40 : list.y + list.height + 60;
    await page.mouse.move(start.x + 300, y, { steps: 10 });
    await expect.poll(() => page.locator(".sidebar-drag-badge").textContent()).toBe("2 pages");
    await page.mouse.up();
    expect(await order(page)).toEqual(expected);
    expect(await steps(page)).toBe(1);
  });

  test("holding the pointer at the bottom edge scrolls the list to its end", async () => {
    const page = await openSidebar(browser, `pages=20&${LANDSCAPE}`);
    const start = await press(page, 1);
    const list = await box(page, LIST);
    await page.mouse.move(start.x, list.y + list.height - 4, { steps: 10 });
    const atEnd = () =>
      page.locator(LIST).evaluate((el) => el.scrollTop > 0 && el.scrollTop + el.clientHeight >= el.scrollHeight - 1);
    await expect.poll(atEnd, { timeout: 10_000 }).toBe(true);
    await page.mouse.up();
    const result = await order(page);
    expect(result.slice(-2)).toEqual(["20", "1"]);
    expect(result[0]).toBe("2");
  });

  test("dragging a selected page moves the whole selection", async () => {
    const page = await openSidebar(browser, `pages=6&${LANDSCAPE}`);
    await page.locator(thumb(1)).click();
    await page.locator(thumb(3)).click({ modifiers: ["Control"] });
    const start = await press(page, 3);
    await page.mouse.move(start.x, (await gapAbove(page, 4)) + 80, { steps: 8 });
    await page.mouse.up();
    expect(await order(page)).toEqual(["2", "4", "1", "3", "5", "6"]);
    expect(await sb(page, "selected")).toEqual(["1", "3"]);
  });
});

describe("files dropped from outside", () => {
  test("a point over the list shows and yields the gap; elsewhere none", async () => {
    const page = await openSidebar(browser, `pages=6&${LANDSCAPE}`);
    const list = await box(page, LIST);
    const y = (await gapAbove(page, 3)) + 2;
    expect(await sb(page, "trackFileDrag", list.x + 20, y)).toBe(true);
    expect(await page.locator(".sidebar-insertion-bar").getAttribute("data-gap")).toBe("2");
    expect(await sb(page, "dropGapAt", list.x + 20, y)).toBe(2);
    expect(await page.locator(".sidebar-insertion-bar").count()).toBe(0);

    expect(await sb(page, "trackFileDrag", list.x + list.width + 50, y)).toBe(false);
    expect(await page.locator(".sidebar-insertion-bar").count()).toBe(0);
    expect(await sb(page, "dropGapAt", list.x + 20, list.y - 10)).toBe(null);

    // Below the last row's centre but inside the list: the gap after the last page.
    await reveal(page, 6);
    const end = await box(page, `${thumb(6)} .sidebar-thumb-picture`);
    expect(await sb(page, "dropGapAt", list.x + 20, end.y + end.height - 2)).toBe(6);
  });
});

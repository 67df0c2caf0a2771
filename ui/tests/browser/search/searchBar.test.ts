import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openPage } from "../harness";

interface Api {
  typeSlowly(text: string, gapMs: number): Promise<number>;
  enterText(text: string): number;
  reset(pages: string[]): void;
  setPages(pages: string[]): void;
  changePages(pages: string[]): void;
  holdPages(from: number): void;
  releasePages(): void;
  setViewerPage(page: number): void;
  setAreaWidth(px: number): void;
  remount(): void;
  findShortcut(): void;
  findButton(): void;
  searches(): number;
  lastSearch(): { query: string; caseSensitive: boolean } | null;
  state(): { open: boolean; query: string; caseSensitive: boolean; current: number; matches: unknown[] };
  activeId(): string | null;
  selection(): [number, number] | null;
}

// "needle" is on pages 2 (twice, once capitalised) and 4.
const PAGES = ["Intro page\n", "the needle is here\nand a Needle there\n", "nothing\n", "last needle\n"];

let browser: Browser;
let shared: Page;
beforeAll(async () => {
  browser = await launchBrowser();
  shared = await openPage(browser, "/tests/browser/pages/search-bar.html");
  await shared.waitForSelector("body[data-ready='1']");
});
afterAll(async () => {
  await browser?.close();
});

/** The test page, reset for a new test (one page load serves them all). */
async function fresh(): Promise<Page> {
  await call(shared, "reset", PAGES);
  await shared.mouse.move(0, 0);
  return shared;
}

function call<K extends keyof Api>(page: Page, name: K, ...args: Parameters<Api[K]>): Promise<ReturnType<Api[K]>> {
  return page.evaluate(
    ([n, a]) => {
      const api = (window as unknown as { searchBar: Record<string, (...x: unknown[]) => unknown> }).searchBar;
      return api[n as string](...(a as unknown[]));
    },
    [name, args] as const,
  ) as Promise<ReturnType<Api[K]>>;
}

const input = (page: Page) => page.getByRole("textbox", { name: "Find in document" });
const count = (page: Page) => page.locator(".search-count").textContent();
const button = (page: Page, name: string) => page.getByRole("button", { name, exact: true });

/** Opens the bar, types the query and waits for the search that follows the typing. */
async function openAndSearch(page: Page, query: string): Promise<void> {
  await call(page, "findShortcut");
  await input(page).fill(query);
  await expect.poll(() => call(page, "state").then((s) => s.query)).toBe(query);
}

describe("search bar", () => {
  test("typing searches once after the typing pauses, from the page being read", async () => {
    // A page of its own whose clock the test drives, so the typing gaps and the pause are exact.
    const page = await openPage(browser, "/tests/browser/pages/search-bar.html");
    await page.clock.install();
    await page.reload();
    await page.waitForSelector("body[data-ready='1']");
    await call(page, "reset", PAGES);
    await call(page, "setViewerPage", 3);
    await call(page, "findShortcut");
    await expect.poll(() => call(page, "activeId")).toBe("search-input");
    await page.clock.pauseAt(Date.now() + 60_000);
    const typed = call(page, "typeSlowly", "needle", 40);
    await page.clock.runFor(200);
    expect(await typed).toBe(0);
    await page.clock.runFor(100);
    expect(await call(page, "searches")).toBe(0);
    await page.clock.runFor(100);
    await expect.poll(() => count(page)).toBe("3 of 3");
    // Long after the pause, still the one search.
    await page.clock.runFor(5000);
    expect(await call(page, "searches")).toBe(1);
    expect(await call(page, "lastSearch")).toMatchObject({ query: "needle", caseSensitive: false });
    await page.context().close();
  });

  test("while the text is being read, a typed search shows its first match after a moment, or at once on Enter", async () => {
    const page = await openPage(browser, "/tests/browser/pages/search-bar.html");
    await page.clock.install();
    await page.reload();
    await page.waitForSelector("body[data-ready='1']");
    await call(page, "reset", PAGES);
    // Page 3 is still being read: the search has found page 2's two matches and waits there.
    await call(page, "holdPages", 3);
    await call(page, "findShortcut");
    await expect.poll(() => call(page, "activeId")).toBe("search-input");
    await page.clock.pauseAt(Date.now() + 60_000);
    await input(page).fill("needle");
    await page.clock.runFor(200);
    await expect.poll(() => call(page, "state").then((s) => s.query)).toBe("needle");
    expect(await count(page)).toBe("Searching…");
    await input(page).press("Enter");
    await expect.poll(() => count(page)).toBe("1 of 2+");
    expect(await call(page, "state")).toMatchObject({ current: 0 });
    await call(page, "releasePages");
    await expect.poll(() => count(page)).toBe("1 of 3");

    // Without Enter the first match shows once the search has run a moment.
    await call(page, "holdPages", 3);
    await input(page).fill("Needle");
    await page.clock.runFor(200);
    await expect.poll(() => call(page, "state").then((s) => s.query)).toBe("Needle");
    expect(await count(page)).toBe("Searching…");
    await page.clock.runFor(400);
    await expect.poll(() => count(page)).toBe("1 of 2+");
    await call(page, "releasePages");
    await expect.poll(() => count(page)).toBe("1 of 3");
    await page.context().close();
  });

  test("Enter with new text searches at once; Enter and Shift+Enter then step, wrapping", async () => {
    const page = await fresh();
    await call(page, "findShortcut");
    expect(await call(page, "enterText", "needle")).toBe(1);
    await expect.poll(() => count(page)).toBe("1 of 3");
    for (const expected of ["2 of 3", "3 of 3", "1 of 3"]) {
      await input(page).press("Enter");
      await expect.poll(() => count(page)).toBe(expected);
    }
    await input(page).press("Shift+Enter");
    await expect.poll(() => count(page)).toBe("3 of 3");
    await button(page, "Previous match").click();
    await expect.poll(() => count(page)).toBe("2 of 3");
    await button(page, "Next match").click();
    await expect.poll(() => count(page)).toBe("3 of 3");
    expect(await call(page, "searches")).toBe(1);
  });

  test.each([
    ["a blank input shows no count and starts no search", "   ", "", false],
    ["no match shows No results in the error colour", "zebra", "No results", true],
  ])("%s", async (_name, query, expected, error) => {
    const page = await fresh();
    await openAndSearch(page, query);
    expect(await count(page)).toBe(expected);
    const colour = await page.locator(".search-count").evaluate((el) => getComputedStyle(el).color);
    expect(colour === "rgb(196, 43, 28)").toBe(error);
    expect(await button(page, "Next match").isDisabled()).toBe(true);
    expect(await button(page, "Previous match").isDisabled()).toBe(true);
    expect(await call(page, "searches")).toBe(query.trim() === "" ? 0 : 1);
  });

  test("while searching: the share of pages searched, Searching… and then a count with +", async () => {
    const page = await fresh();
    const progress = page.locator(".search-bar [role=progressbar]");
    const busy = () => page.locator(".search-bar").getAttribute("aria-busy");
    await call(page, "setPages", ["a needle\n", "x\n", "x\n", "x\n", "x\n", "another needle\n"]);
    await call(page, "holdPages", 2);
    await openAndSearch(page, "needle");
    await expect.poll(() => count(page)).toBe("1 of 1+");
    // One page of six searched.
    await expect.poll(() => progress.getAttribute("aria-valuenow")).toBe("17");
    expect(await progress.locator(".search-progress-done").evaluate((el) => el.style.width)).toBe("17%");
    expect(await busy()).toBe("true");
    await call(page, "releasePages");
    await expect.poll(() => count(page)).toBe("1 of 2");
    expect(await progress.count()).toBe(0);
    expect(await busy()).toBe("false");

    await call(page, "holdPages", 1);
    expect(await call(page, "enterText", "another")).toBe(2);
    await expect.poll(() => count(page)).toBe("Searching…");
    expect(await progress.getAttribute("aria-valuenow")).toBe("0");
    await call(page, "releasePages");
    await expect.poll(() => count(page)).toBe("1 of 1");
    expect(await progress.count()).toBe(0);
  });

  test("nothing in the bar moves on its own while a search runs", async () => {
    const page = await fresh();
    await call(page, "setPages", ["a needle\n", "x\n", "x\n"]);
    await call(page, "holdPages", 2);
    await openAndSearch(page, "needle");
    await expect.poll(() => count(page)).toBe("1 of 1+");
    const running = await page.locator(".search-bar").evaluate((bar) =>
      bar.getAnimations({ subtree: true }).map((animation) => String((animation as CSSAnimation).animationName)),
    );
    expect(running).toEqual([]);
    await call(page, "releasePages");
    await expect.poll(() => count(page)).toBe("1 of 1");
  });

  test("Escape clears the search, empties the input and focuses the view", async () => {
    const page = await fresh();
    await openAndSearch(page, "needle");
    await input(page).press("Escape");
    expect(await input(page).count()).toBe(0);
    expect(await call(page, "state")).toMatchObject({ open: false, query: "", matches: [], current: -1 });
    expect(await call(page, "activeId")).toBe("view");
    await call(page, "findShortcut");
    expect(await input(page).inputValue()).toBe("");
  });

  test("the close button clears the search and empties the input too", async () => {
    const page = await fresh();
    await openAndSearch(page, "needle");
    await button(page, "Close search").click();
    expect(await call(page, "state")).toMatchObject({ open: false, query: "" });
    expect(await call(page, "activeId")).toBe("view");
    await call(page, "findShortcut");
    expect(await input(page).inputValue()).toBe("");
  });

  test("the Find button closes keeping the text, and reopening searches it again", async () => {
    const page = await fresh();
    await openAndSearch(page, "needle");
    await expect.poll(() => count(page)).toBe("1 of 3");
    await call(page, "findButton");
    expect(await input(page).count()).toBe(0);
    expect(await call(page, "state")).toMatchObject({ open: false, query: "", matches: [] });
    expect(await call(page, "activeId")).toBe("view");

    await call(page, "findButton");
    expect(await input(page).inputValue()).toBe("needle");
    expect(await call(page, "selection")).toEqual([0, 6]);
    await expect.poll(() => count(page)).toBe("1 of 3");
    expect(await call(page, "searches")).toBe(2);
  });

  test("Match case searches again at once and is off after closing", async () => {
    const page = await fresh();
    await openAndSearch(page, "Needle");
    await expect.poll(() => count(page)).toBe("1 of 3");
    await button(page, "Match case").click();
    expect(await button(page, "Match case").getAttribute("aria-pressed")).toBe("true");
    await expect.poll(() => count(page)).toBe("1 of 1");
    expect(await call(page, "lastSearch")).toMatchObject({ query: "Needle", caseSensitive: true });

    await input(page).press("Escape");
    await call(page, "findShortcut");
    expect(await button(page, "Match case").getAttribute("aria-pressed")).toBe("false");
  });

  test("a document change while open searches again from the current page", async () => {
    const page = await fresh();
    await openAndSearch(page, "needle");
    await expect.poll(() => count(page)).toBe("1 of 3");
    await call(page, "setViewerPage", 2);
    await call(page, "changePages", [PAGES[0], PAGES[2], PAGES[3]]);
    await expect.poll(() => count(page)).toBe("1 of 1");
    expect(await call(page, "searches")).toBe(2);

    await input(page).press("Escape");
    await call(page, "changePages", PAGES);
    expect(await call(page, "searches")).toBe(2);
  });

  test("Ctrl+F while open selects the input's text", async () => {
    const page = await fresh();
    await call(page, "findShortcut");
    await input(page).fill("needle");
    await input(page).press("End");
    expect(await call(page, "selection")).toEqual([6, 6]);
    await call(page, "findShortcut");
    expect(await call(page, "selection")).toEqual([0, 6]);
  });

  test("a new bar starts with the store's query", async () => {
    const page = await fresh();
    await openAndSearch(page, "needle");
    await call(page, "remount");
    expect(await input(page).inputValue()).toBe("needle");
    expect(await count(page)).toBe("1 of 3");
  });

  test.each([
    [900, 420],
    [300, 260],
  ])("in a view area %i px wide the bar is %i px wide, 40 px high, 20 px from the right, 12 px from the top", async (area, width) => {
    const page = await fresh();
    await call(page, "setAreaWidth", area);
    await call(page, "findShortcut");
    const bar = await page.getByRole("search").boundingBox();
    const box = await page.locator("#area").boundingBox();
    expect(bar).toMatchObject({ width, height: 40, y: box!.y + 12 });
    expect(bar!.x + bar!.width).toBe(box!.x + box!.width - 20);
  });

  test("button tooltips show their label and shortcut", async () => {
    const page = await fresh();
    await openAndSearch(page, "needle");
    await button(page, "Next match").hover();
    await expect.poll(() => page.getByRole("tooltip").textContent(), { timeout: 3000 }).toBe("NextEnter");
  });
});

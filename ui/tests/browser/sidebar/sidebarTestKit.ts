// Shared helpers for the sidebar's browser tests: the harness page and its window.sb hooks.
import type { Browser, Page } from "playwright-core";
import { baseUrl } from "../harness";

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Opens the harness with a fresh local storage; `query` as in sidebar-harness.tsx. */
export async function openSidebar(browser: Browser, query = "", storage?: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  await context.addInitScript((stored) => {
    // Only the first load of the test starts from the given storage; reloads keep what was saved.
    if (sessionStorage.getItem("sidebar-test-started")) return;
    sessionStorage.setItem("sidebar-test-started", "1");
    localStorage.clear();
    if (stored !== undefined) localStorage.setItem("korvia.sidebar", stored);
  }, storage);
  const page = await context.newPage();
  await page.goto(`${baseUrl()}/tests/browser/pages/sidebar-harness.html?${query}`);
  await page.waitForSelector("body[data-ready='1']", { timeout: 10_000 });
  return page;
}

/** Calls a hook of the harness's window.sb. */
export function sb<T>(page: Page, name: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ([n, a]) => {
      const api = (window as unknown as { sb: Record<string, (...x: unknown[]) => unknown> }).sb;
      return api[n as string](...(a as unknown[])) as never;
    },
    [name, args] as const,
  );
}

export async function box(page: Page, selector: string): Promise<Box> {
  const b = await page.locator(selector).boundingBox();
  if (!b) throw new Error(`${selector} is not shown`);
  return b;
}

/** Resolves after two animation frames: what the page's handlers set in motion has been drawn. */
export async function frames(page: Page): Promise<void> {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

/** Starts recording the events of these types that reach the document, for seen(). */
export async function recordEvents(page: Page, types: string[]): Promise<void> {
  await page.evaluate((list) => {
    const seen: string[] = [];
    (window as unknown as { seenEvents: string[] }).seenEvents = seen;
    for (const type of list) document.addEventListener(type, (e) => seen.push(`${e.type} ${(e as MouseEvent).clientY}`), true);
  }, types);
}

export const seen = (page: Page) => page.evaluate(() => (window as unknown as { seenEvents: string[] }).seenEvents);

export const thumb = (n: number) => `.sidebar-thumb[data-page="${n}"]`;
export const LIST = '[role="listbox"][aria-label="Pages"]';

/** Centre of the thumbnail picture of the row showing page number n. */
export async function thumbCentre(page: Page, n: number): Promise<{ x: number; y: number }> {
  await page.locator(thumb(n)).scrollIntoViewIfNeeded();
  const b = await box(page, `${thumb(n)} .sidebar-thumb-picture`);
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

/** Scrolls the virtualised list until the row of page n exists, then into view. */
export async function reveal(page: Page, n: number): Promise<void> {
  await page.evaluate(
    async ([selector, list]) => {
      const scroller = document.querySelector<HTMLElement>(list)!;
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      const pages = () =>
        [...document.querySelectorAll<HTMLElement>(".sidebar-thumb")].map((r) => Number(r.dataset.page));
      for (let i = 0; i < 200 && !document.querySelector(selector); i++) {
        const shown = pages();
        const down = shown.length === 0 || Math.min(...shown) < Number(selector.match(/\d+/)![0]);
        scroller.scrollTop += down ? 300 : -300;
        await frame();
      }
    },
    [thumb(n), LIST] as const,
  );
  await page.locator(thumb(n)).scrollIntoViewIfNeeded();
}

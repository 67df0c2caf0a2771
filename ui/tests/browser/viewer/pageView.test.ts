import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openPage } from "../harness";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const PAGE = "/tests/browser/pages/viewer-page.html";

async function open(query = "", size = { width: 1000, height: 800 }): Promise<Page> {
  const page = await openPage(browser, `${PAGE}?${query}`, size);
  await page.waitForSelector(".page-tile");
  return page;
}

/** Runs `body` in the page with the test hooks as `t`. */
function inPage<T>(page: Page, body: string): Promise<T> {
  return page.evaluate(`(async () => { const t = window.viewerTest; ${body} })()`) as Promise<T>;
}

const state = (page: Page) =>
  inPage<{ page: number; pageCount: number; zoom: number; zoomMode: string }>(page, "return t.viewerState.get();");
const scrollTop = (page: Page) => page.$eval(".page-view", (el) => el.scrollTop);
const tileBox = (page: Page, n: number) =>
  page.$eval(`.page-tile[data-page="${n}"]`, (el) => {
    const s = (el as HTMLElement).style;
    return { left: parseFloat(s.left), top: parseFloat(s.top), width: parseFloat(s.width), height: parseFloat(s.height) };
  });

describe("layout and zoom", () => {
  test("the view is a focused, labelled scroll container; ViewerState gets the auto zoom", async () => {
    const page = await open("pages=3");
    const info = await page.$eval(".page-view", (el) => ({
      label: el.getAttribute("aria-label"),
      focused: document.activeElement === el,
      width: el.clientWidth,
      overscroll: getComputedStyle(el).overscrollBehaviorY,
    }));
    expect(info.label).toBe("Document");
    expect(info.focused).toBe(true);
    expect(info.overscroll).toBe("contain");
    const s = await state(page);
    expect(s).toMatchObject({ page: 1, pageCount: 3, zoomMode: "auto" });
    // 1000 px wide, less the 56 px margin, across a letter page 816 px wide at zoom 1.
    expect(info.width).toBe(1000);
    expect(s.zoom).toBeCloseTo(1.156863, 6);
  });

  test("actual size shows a letter page at 816 x 1056, centred, 24 px from the top", async () => {
    const page = await open("pages=3");
    await inPage(page, "t.controller().setZoom(1);");
    const box = await tileBox(page, 1);
    const width = await page.$eval(".page-view", (el) => el.clientWidth);
    expect(box).toEqual({ left: Math.floor((width - 816) / 2), top: 24, width: 816, height: 1056 });
    expect((await tileBox(page, 2)).top).toBe(24 + 1056 + 16);
    const tile = await page.$eval('.page-tile[data-page="1"]', (el) => ({
      id: el.getAttribute("data-page-id"),
      contain: getComputedStyle(el).contain,
    }));
    expect(tile.id).toMatch(/^p\d+$/);
    expect(tile.contain).toBe("strict");
  });

  test("only pages within a screen above and below the visible ones exist as tiles", async () => {
    const page = await open("pages=60");
    await inPage(page, "t.controller().setZoom(1); t.controller().goToPage(30);");
    await expect.poll(() => page.$$eval(".page-tile", (els) => els.map((e) => Number(e.getAttribute("data-page"))))).toEqual([29, 30, 31]);
    expect((await state(page)).page).toBe(30);
  });

  test("Ctrl+wheel zooms around the pointer and does not scroll; the plain wheel scrolls", async () => {
    const page = await open("pages=10&initial=" + encodeURIComponent(JSON.stringify({ page: 1, offset: 0, zoomMode: "custom", scale: 1 })));
    const top0 = await scrollTop(page);
    await page.mouse.move(500, 300);
    await page.keyboard.down("Control");
    await page.mouse.wheel(0, -100);
    await page.keyboard.up("Control");
    await expect.poll(async () => (await state(page)).zoom).toBeCloseTo(Math.exp(0.22), 4);
    expect((await state(page)).zoomMode).toBe("custom");
    // the point under the pointer (on page 1) stayed there
    const y = 300 - (await page.$eval(".page-view", (el) => el.getBoundingClientRect().top));
    const top = await scrollTop(page);
    const height = (await tileBox(page, 1)).height;
    expect((top + y - 24) / height).toBeCloseTo((top0 + y - 24) / 1056, 3);
    await page.mouse.wheel(0, 400);
    await expect.poll(() => scrollTop(page)).toBeGreaterThan(top + 100);
    expect((await state(page)).zoom).toBeCloseTo(Math.exp(0.22), 4);
  });

  test("zoom commands walk the steps; the unmount clears the controller slot", async () => {
    const page = await open("pages=2&initial=" + encodeURIComponent(JSON.stringify({ page: 1, offset: 0, zoomMode: "custom", scale: 1 })));
    await inPage(page, "t.controller().zoomIn();");
    expect((await state(page)).zoom).toBe(1.1);
    await inPage(page, "t.controller().zoomOut(); t.controller().zoomOut();");
    expect((await state(page)).zoom).toBe(0.9);
    await inPage(page, 't.controller().setZoomMode("fit-page");');
    const s = await state(page);
    const height = await page.$eval(".page-view", (el) => el.clientHeight);
    expect(s.zoomMode).toBe("fit-page");
    // 772 px high, less the 48 px margin, down a letter page 1056 px high at zoom 1.
    expect(height).toBe(772);
    expect(s.zoom).toBeCloseTo(0.685606, 6);
    await inPage(page, "t.setMounted(false);");
    await expect.poll(() => inPage(page, "return t.controller() === null;")).toBe(true);
  });
});

describe("reading positions", () => {
  test("a stored position is restored and new ones are reported", async () => {
    const initial = { page: 3, offset: 0.5, zoomMode: "custom", scale: 1 };
    const page = await open("pages=6&initial=" + encodeURIComponent(JSON.stringify(initial)));
    expect(await scrollTop(page)).toBe(24 + 2 * 1072 + 528);
    expect((await state(page)).page).toBe(3);
    await page.$eval(".page-view", (el) => (el.scrollTop = 24 + 4 * 1072));
    await expect.poll(() => inPage<{ page: number }>(page, "return t.positions.at(-1);")).toMatchObject({ page: 5, offset: 0, zoomMode: "custom", scale: 1 });
  });

  test("an unusable position leaves the view at the top in auto", async () => {
    const page = await open("pages=4&initial=" + encodeURIComponent(JSON.stringify({ page: 2, zoomMode: "zoomy", scale: 1 })));
    expect(await scrollTop(page)).toBe(0);
    expect((await state(page)).zoomMode).toBe("auto");
  });
});

describe("document changes", () => {
  test("deleting the current page keeps the next one at the top; undo brings it back", async () => {
    const initial = { page: 3, offset: 0, zoomMode: "custom", scale: 1 };
    const page = await open("pages=6&initial=" + encodeURIComponent(JSON.stringify(initial)));
    const before = await scrollTop(page);
    const nextId = await page.$eval('.page-tile[data-page="4"]', (el) => el.getAttribute("data-page-id"));
    await inPage(page, "await t.deleteCurrent();");
    await expect.poll(async () => (await state(page)).pageCount).toBe(5);
    expect(await scrollTop(page)).toBe(24 + 2 * 1072);
    expect(await page.$eval('.page-tile[data-page="3"]', (el) => el.getAttribute("data-page-id"))).toBe(nextId);
    await inPage(page, "t.doc.undo();");
    await expect.poll(async () => (await state(page)).pageCount).toBe(6);
    await expect.poll(() => scrollTop(page)).toBe(before);
    expect((await state(page)).page).toBe(3);
  });

  test("final page sizes that differ keep the page being read in place", async () => {
    const initial = { page: 3, offset: 0.25, zoomMode: "custom", scale: 1 };
    const page = await open("sizes=612x792,612x396,612x792,612x792&holdSizes=1&initial=" + encodeURIComponent(JSON.stringify(initial)));
    expect(await scrollTop(page)).toBe(24 + 2 * 1072 + 264);
    await inPage(page, "t.engine.finishSizes();");
    await expect.poll(() => scrollTop(page)).toBe(24 + 1072 + 528 + 16 + 264);
    expect((await state(page)).page).toBe(3);
  });
});

test("a page measured ahead of the others is laid out with its size at once, pages after it with an estimate", async () => {
  const initial = { page: 1, offset: 0, zoomMode: "custom", scale: 0.25 };
  const page = await open("sizes=612x792,612x396,612x396,612x792&holdSizes=1&initial=" + encodeURIComponent(JSON.stringify(initial)));
  const heights = () => page.$$eval(".page-tile", (tiles) => tiles.map((t) => (t as HTMLElement).offsetHeight));
  expect(await heights()).toEqual([264, 264, 264, 264]);
  await inPage(page, "t.engine.measure(2);");
  // At zoom 0.25, 792 points are 264 pixels and 396 are 132; the fake estimates the unmeasured
  // pages with page 1's size.
  await expect.poll(heights).toEqual([264, 132, 264, 264]);
  await inPage(page, "t.engine.finishSizes();");
  await expect.poll(heights).toEqual([264, 132, 132, 264]);
});

describe("tiles", () => {
  test("canvases render at the layout scale and follow a zoom change later", async () => {
    const page = await open("pages=2&initial=" + encodeURIComponent(JSON.stringify({ page: 1, offset: 0, zoomMode: "custom", scale: 1 })));
    await expect.poll(() => page.$eval('.page-tile[data-page="1"] canvas', (c) => (c as HTMLCanvasElement).width)).toBe(816);
    await inPage(page, "t.engine.holdRenders(); t.controller().setZoom(2);");
    // The old bitmap stays, stretched, until the re-render at 2 x 4/3 paints.
    await expect.poll(() => page.$eval('.page-tile[data-page="1"] canvas', (c) => c.getBoundingClientRect().width)).toBe(1632);
    await expect.poll(() => inPage<number>(page, "return t.engine.renders.filter((r) => r.n === 1).at(-1).scale;")).toBeCloseTo(2.666667, 6);
    expect(await page.$eval('.page-tile[data-page="1"] canvas', (c) => (c as HTMLCanvasElement).width)).toBe(816);
    await inPage(page, "t.engine.releaseRenders();");
    await expect.poll(() => page.$eval('.page-tile[data-page="1"] canvas', (c) => (c as HTMLCanvasElement).width)).toBe(1632);
    // the overlay was moved to the new render scale
    await expect.poll(() => inPage<number[]>(page, "return t.engine.updates;")).toContain(2 * 4 / 3);
  });

  test("a page casts its shadow outside its edges and none over itself", async () => {
    // Held, so the tile shows its own white background, not a picture over it.
    const page = await open("pages=1&holdRenders=1");
    await expect.poll(() => inPage<number>(page, "return t.engine.renders.length;")).toBe(1);
    const box = await page.$eval('.page-tile[data-page="1"]', (el) => el.getBoundingClientRect().toJSON() as DOMRect);
    const shot = await page.screenshot();
    const pixel = (x: number, y: number) =>
      page.evaluate(
        async ({ png, x, y }) => {
          const bitmap = await createImageBitmap(new Blob([new Uint8Array(png)], { type: "image/png" }));
          const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d")!;
          context.drawImage(bitmap, 0, 0);
          return [...context.getImageData(x, y, 1, 1).data.slice(0, 3)];
        },
        { png: [...shot], x: Math.round(x), y: Math.round(y) },
      );
    const middle = box.top + box.height / 2;
    // The view's background is (232, 232, 234); the shadow is black at alpha 28/255 just left of
    // the page's edge (232 * 227 / 255 = 206.5, 234 * 227 / 255 = 208.3) and 14/255 just above it
    // (232 * 241 / 255 = 219.3, 234 * 241 / 255 = 221.2), weaker above since it falls downwards.
    const near = (got: number[], want: number[]) => got.forEach((v, i) => expect(Math.abs(v - want[i])).toBeLessThanOrEqual(1));
    near(await pixel(box.left - 1, middle), [206.5, 206.5, 208.3]);
    near(await pixel(box.left + box.width / 2, box.top - 1), [219.3, 219.3, 221.2]);
    expect(await pixel(box.left - 24, middle)).toEqual([232, 232, 234]);
    // Nothing darkens the page itself along its edge.
    expect(await pixel(box.left + 1, middle)).toEqual([255, 255, 255]);
    expect(await pixel(box.left + box.width / 2, box.top + 1)).toEqual([255, 255, 255]);
  });

  test("a canvas is hidden until its picture is ready, then fades in over 120 ms counted from that moment", async () => {
    const page = await open("pages=1&holdRenders=1");
    await expect.poll(() => inPage<number>(page, "return t.engine.renders.length;")).toBe(1);
    const seen = await inPage<{ fades: { duration: unknown; easing: string; startTime: number }[]; ready: number; committed: number; hidden: string }>(
      page,
      `const canvas = document.querySelector('.page-tile[data-page="1"] canvas');
       const hidden = getComputedStyle(canvas).opacity;
       // Read when the canvas gets its "shown" class, before any frame could show it.
       const shown = new Promise((resolve) => {
         new MutationObserver((_, observer) => {
           if (!canvas.classList.contains("shown")) return;
           observer.disconnect();
           resolve({
             committed: performance.now(),
             fades: canvas.getAnimations().map((a) => ({ ...a.effect.getTiming(), startTime: a.startTime })),
           });
         }).observe(canvas, { attributes: true, attributeFilter: ["class"] });
       });
       const ready = performance.now();
       t.engine.releaseRenders();
       const { committed, fades } = await shown;
       return { fades, ready, committed, hidden };`,
    );
    expect(seen.hidden).toBe("0");
    expect(seen.fades.map(({ duration, easing }) => ({ duration, easing }))).toEqual([{ duration: 120, easing: "ease-out" }]);
    expect(typeof seen.fades[0].startTime).toBe("number");
    expect(seen.fades[0].startTime).toBeGreaterThanOrEqual(seen.ready);
    // Started, not waiting for the next frame: a frame that comes late shows the picture as far
    // faded in as the time since it was ready allows.
    expect(seen.fades[0].startTime).toBeLessThanOrEqual(seen.committed);
    await expect.poll(() => page.$eval('.page-tile[data-page="1"] canvas', (c) => getComputedStyle(c).opacity)).toBe("1");
  });

  test("a tile that leaves the view lets go of its canvas's fade", async () => {
    // Animations made by animate() outlive their element in WebKit; one still tied to a canvas
    // that went away kept that canvas and its drawing context in memory.
    const page = await open("pages=40&holdRenders=1");
    await expect.poll(() => inPage<number>(page, "return t.engine.renders.length;")).toBe(1);
    // Taken while it runs: a finished fade is no longer listed by getAnimations().
    const target = await inPage<string>(
      page,
      `const canvas = document.querySelector('.page-tile[data-page="1"] canvas');
       const taken = new Promise((resolve) => {
         new MutationObserver((_, observer) => {
           if (!canvas.classList.contains("shown")) return;
           observer.disconnect();
           window.fade = canvas.getAnimations()[0];
           resolve(window.fade.effect.target.tagName);
         }).observe(canvas, { attributes: true, attributeFilter: ["class"] });
       });
       t.engine.releaseRenders();
       return taken;`,
    );
    expect(target).toBe("CANVAS");
    await inPage(page, "t.controller().goToPage(35);");
    await page.waitForSelector('.page-tile[data-page="1"]', { state: "detached" });
    expect(await inPage(page, "return { state: window.fade.playState, effect: window.fade.effect };")).toEqual({
      state: "idle",
      effect: null,
    });
  });

  test.each([
    { name: "a picture", query: "" },
    { name: "a failure", query: "&fail=1" },
  ])("the pages around the visible one get tiles once the first render has ended with $name", async ({ query }) => {
    // 800 px high at the auto zoom of a 1000 px view: page 1 (1222 px) fills the view, and page 2
    // (from 1262 px) lies within a screen below it.
    const page = await open(`pages=10&holdRenders=1${query}`);
    const tiles = () => page.$$eval(".page-tile", (els) => els.map((e) => Number(e.getAttribute("data-page"))));
    await expect.poll(() => inPage<number>(page, "return t.engine.renders.length;")).toBe(1);
    expect(await tiles()).toEqual([1]);
    await inPage(page, "t.engine.releaseRenders();");
    await expect.poll(tiles).toEqual([1, 2]);
  });

  test("a page that fails shows its notice and is logged; the others render", async () => {
    const page = await open("pages=3&fail=2&initial=" + encodeURIComponent(JSON.stringify({ page: 1, offset: 0, zoomMode: "custom", scale: 0.3 })));
    await page.waitForSelector('.page-tile[data-page="2"] .page-failed');
    expect(await page.textContent('.page-tile[data-page="2"] .page-failed')).toBe("This page could not be displayed.");
    expect(await page.$$('.page-tile[data-page="1"] .page-failed')).toHaveLength(0);
    expect(await inPage<string[]>(page, "return t.errors;")).toEqual(expect.arrayContaining([expect.stringContaining("[render] page 2")]));
  });

  test("dark pages darken the canvas only", async () => {
    const page = await open("pages=1&dark=1");
    const look = await page.$eval(".page-tile", (tile) => ({
      background: getComputedStyle(tile).backgroundColor,
      canvas: getComputedStyle(tile.querySelector("canvas")!).filter,
      text: getComputedStyle(tile.querySelector(".page-text")!).filter,
    }));
    expect(look).toEqual({ background: "rgb(21, 21, 21)", canvas: "invert(0.92) hue-rotate(180deg)", text: "none" });
    await inPage(page, "t.setDark(false);");
    expect(await page.$eval(".page-tile canvas", (c) => getComputedStyle(c).filter)).toBe("none");
  });

  test("the hide-markup switch renders the page again without markup", async () => {
    const page = await open("pages=1");
    await expect.poll(() => inPage<number>(page, "return t.engine.renders.length;")).toBeGreaterThan(0);
    await inPage(page, "t.hideMarkupStore.set({ hidden: true });");
    await expect.poll(() => inPage<boolean>(page, "return t.engine.renders.at(-1).hideMarkup;")).toBe(true);
  });
});

describe("text overlay", () => {
  test("copying turns ligatures into plain letters and drops NULs", async () => {
    const page = await open("pages=1&text=" + encodeURIComponent("\uFB01ne o\uFB03ce\u0000!"));
    await page.waitForSelector(".page-text span");
    await page.evaluate(() => {
      const span = document.querySelector(".page-text span")!;
      const range = document.createRange();
      range.selectNodeContents(span);
      const selection = document.getSelection()!;
      selection.removeAllRanges();
      selection.addRange(range);
      document.execCommand("copy");
    });
    expect(await inPage<string[]>(page, "return t.copied;")).toEqual(["fine office!"]);
  });

  test("search matches are highlighted and the view goes to a far current match", async () => {
    const page = await open("pages=40&text=" + encodeURIComponent("alpha beta gamma"));
    await inPage(page, "t.searchState.set({ matches: [{ page: 2, start: 6, end: 10 }, { page: 35, start: 0, end: 5 }], current: 1, navSeq: 1 });");
    await expect.poll(async () => (await state(page)).page).toBe(35);
    await page.waitForSelector('.page-tile[data-page="35"] span.hl.current');
    expect(await page.textContent('.page-tile[data-page="35"] span.hl.current')).toBe("alpha");
    // the element's text stays whole around the highlight
    expect(await page.textContent('.page-tile[data-page="35"] .page-text span')).toBe("alpha beta gamma");
    await inPage(page, "t.searchState.set({ matches: [], current: -1 });");
    await expect.poll(() => page.$$(".page-tile span.hl")).toHaveLength(0);
    expect(await page.textContent('.page-tile[data-page="35"] .page-text span')).toBe("alpha beta gamma");
  });
});

describe("page-number field", () => {
  test("shows the page and the count, selects on focus, keeps digits and goes on Enter", async () => {
    const page = await open("pages=12");
    const input = page.getByLabel("Page number");
    expect(await input.inputValue()).toBe("1");
    expect(await page.textContent(".page-number-total")).toBe("of 12");
    await input.click();
    expect(await page.evaluate(() => {
      const el = document.activeElement as HTMLInputElement;
      return [el.selectionStart, el.selectionEnd];
    })).toEqual([0, 1]);
    await page.keyboard.type("1x05");
    expect(await input.inputValue()).toBe("10");
    await page.keyboard.press("Enter");
    await expect.poll(async () => (await state(page)).page).toBe(10);
    expect(await page.evaluate(() => document.activeElement?.className)).toBe("page-view");
    expect(await input.inputValue()).toBe("10");
  });

  test("Escape ends editing without moving and gives the focus back to the view", async () => {
    const page = await open("pages=12");
    const input = page.getByLabel("Page number");
    await input.click();
    await page.keyboard.type("7");
    await page.keyboard.press("Escape");
    expect(await input.inputValue()).toBe("1");
    expect((await state(page)).page).toBe(1);
    expect(await page.evaluate(() => document.activeElement?.className)).toBe("page-view");
  });
});

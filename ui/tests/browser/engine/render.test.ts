import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser } from "../harness";
import { manyPageFile, openEnginePage, serveFixture, type KorviaHarness } from "./helpers";

declare const window: Window & { korvia: KorviaHarness };

let browser: Browser;
let page: Page;
beforeAll(async () => {
  browser = await launchBrowser();
  page = await openEnginePage(browser);
});
afterAll(async () => {
  await browser?.close();
});

describe("rendering", () => {
  test("renders at the requested scale and rotation", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const e = await k.openFixture("hello-world.pdf");
      const canvas = document.createElement("canvas");
      await e.renderPage(1, 1.5, canvas).promise;
      const upright = [canvas.width, canvas.height, k.pixelStats(canvas).other > 0];
      await e.renderPage(1, 1, canvas, 90).promise;
      return { upright, turned: [canvas.width, canvas.height] };
    });
    expect(result).toEqual({ upright: [600, 1200, true], turned: [800, 400] });
  });

  test("a canvas nobody sees yet is drawn on directly, with the same picture as one copied over", async () => {
    const result = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("hello-world.pdf");
      const createElement = document.createElement.bind(document);
      let canvases = 0;
      document.createElement = ((name: string, options?: ElementCreationOptions) => {
        if (name.toLowerCase() === "canvas") canvases += 1;
        return createElement(name, options);
      }) as typeof document.createElement;
      const drawn = async (unseen: boolean) => {
        const canvas = createElement("canvas");
        canvases = 0;
        await e.renderPage(1, 1, canvas, 0, { unseen }).promise;
        const pixels = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data;
        return { canvases, size: [canvas.width, canvas.height], pixels: Array.from(pixels) };
      };
      try {
        const copied = await drawn(false);
        const direct = await drawn(true);
        return {
          extraCanvas: copied.canvases - direct.canvases,
          sameSize: copied.size.join() === direct.size.join(),
          samePixels: copied.pixels.every((v, i) => v === direct.pixels[i]),
          inked: direct.pixels.some((v, i) => i % 4 !== 3 && v < 128),
        };
      } finally {
        document.createElement = createElement;
        await e.close();
      }
    });
    expect(result).toEqual({ extraCanvas: 1, sameSize: true, samePixels: true, inked: true });
  });

  test("a 10000-point page stays within 16777216 pixels and keeps its aspect ratio", async () => {
    const size = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("huge-page.pdf");
      const canvas = document.createElement("canvas");
      await e.renderPage(1, 1, canvas).promise;
      const stats = window.korvia.pixelStats(canvas, [0, canvas.height - 10, 10, 10]);
      return { w: canvas.width, h: canvas.height, blueCorner: stats.other === 100 };
    });
    expect(size.w * size.h).toBeLessThanOrEqual(16777216);
    expect(size.w).toBeGreaterThan(4000);
    expect(size.w).toBe(size.h);
    expect(size.blueCorner).toBe(true);
  });

  test("a cancelled render fails with RenderCancelledError and leaves the target canvas as it was", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const canvas = document.createElement("canvas");
      canvas.width = 30;
      canvas.height = 20;
      const ctx = canvas.getContext("2d")!;
      ctx.fillStyle = "#ff0000";
      ctx.fillRect(0, 0, 30, 20);
      const outcomes = [];
      // Cancelled before the engine was asked, and while the engine works on the page.
      for (const wait of [false, true]) {
        const e = await k.openFixture("huge-page.pdf");
        await e.getPage(1);
        const task = e.renderPage(1, 1, canvas);
        if (wait) await new Promise((r) => setTimeout(r, 0));
        task.cancel();
        outcomes.push(await task.promise.then(() => "finished", (err) => k.errorOf(err)));
        await e.close();
      }
      const pixel = Array.from(ctx.getImageData(5, 5, 1, 1).data);
      return { outcomes, size: [canvas.width, canvas.height], pixel };
    });
    for (const outcome of result.outcomes) {
      expect(outcome).toEqual({ name: "RenderCancelledError", message: "Rendering cancelled.", incorrect: undefined });
    }
    expect(result.size).toEqual([30, 20]);
    expect(result.pixel).toEqual([255, 0, 0, 255]);
  });

  test("after a pause the engine gives back what a drawn page kept, and draws it the same again", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const e = await k.openFixture("hello-world.pdf", undefined, { idleMs: 200 });
      // Read off the page handle itself: asking the engine for the page counts as work.
      const handle = (await e.getPage(1)) as unknown as { _intentStates: Map<unknown, unknown> };
      const kept = () => handle._intentStates.size;
      const first = document.createElement("canvas");
      await e.renderPage(1, 1, first).promise;
      const keptAfterDrawing = kept();
      let keptAfterPause = keptAfterDrawing;
      for (let waited = 0; keptAfterPause > 0 && waited < 10000; waited += 50) {
        await new Promise((r) => setTimeout(r, 50));
        keptAfterPause = kept();
      }
      const again = document.createElement("canvas");
      await e.renderPage(1, 1, again).promise;
      const pixels = (c: HTMLCanvasElement) => c.getContext("2d")!.getImageData(0, 0, c.width, c.height).data.join();
      const same = pixels(first) === pixels(again);
      const inked = k.pixelStats(again).other > 0;
      await e.close();
      return { keptAfterDrawing, keptAfterPause, same, inked };
    });
    expect(result).toEqual({ keptAfterDrawing: 1, keptAfterPause: 0, same: true, inked: true });
  });

  test("a page whose drawing was cancelled gives back its operator list once enough later pages are drawn, and draws again", async () => {
    await serveFixture(page, "many-40.pdf", manyPageFile(40));
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const e = k.createDocumentEngine({ texts: new k.TextStore() });
      await e.open(k.recordingSource(await k.fixture("many-40.pdf")));
      type Intent = { operatorList: { lastChunk: boolean } };
      const handle = (await e.getPage(1)) as unknown as {
        _intentStates: Map<unknown, Intent>;
        render: (params: unknown) => unknown;
      };
      const wait = async (done: () => boolean, what: string) => {
        for (let waited = 0; !done(); waited += 5) {
          if (waited > 10000) throw new Error(what);
          await new Promise((r) => setTimeout(r, 5));
        }
      };
      // Cancelled once the engine has begun (its intent exists) but before its operators came:
      // right after the page's render call, since the operators arrive in a later message.
      let cancel = () => {};
      const render = handle.render.bind(handle);
      handle.render = (params) => {
        handle.render = render;
        const task = render(params);
        queueMicrotask(() => cancel());
        return task;
      };
      const cancelled = e.renderPage(1, 1, document.createElement("canvas"));
      cancel = () => cancelled.cancel();
      const outcome = await cancelled.promise.then(
        () => "drawn",
        (err: Error) => err.name,
      );
      await wait(
        () => [...handle._intentStates.values()].some((s) => s.operatorList.lastChunk),
        "page 1's operator list never came",
      );
      for (let n = 2; n <= k.DRAWN_PAGES_KEPT + 1; n++) {
        await e.renderPage(n, 0.25, document.createElement("canvas")).promise;
      }
      const keptAfterOthers = handle._intentStates.size;
      const again = document.createElement("canvas");
      await e.renderPage(1, 1, again).promise;
      const inked = k.pixelStats(again).other > 0;
      await e.close();
      return { outcome, keptAfterOthers, inked };
    });
    expect(result).toEqual({ outcome: "RenderCancelledError", keptAfterOthers: 0, inked: true });
  });

  test.each([
    { name: "finishes", first: 1, cancel: false, outcome: "drawn" },
    { name: "is cancelled", first: 1, cancel: true, outcome: "RenderCancelledError" },
    { name: "fails", first: 3, cancel: false, outcome: "failed" },
  ])("a page asked for while the first drawing runs waits until it $name", async ({ first, cancel, outcome }) => {
    const result = await page.evaluate(
      async ({ first, cancel }) => {
        const e = await window.korvia.openFixture("broken-page.pdf");
        const settle = (task: { promise: Promise<void> }) =>
          task.promise.then(
            () => "drawn",
            (err: Error) => (err.name === "RenderCancelledError" ? err.name : "failed"),
          );
        const firstTask = e.renderPage(first, 1, document.createElement("canvas"));
        // For every load of another page: had the first drawing ended when it was asked for?
        // A race against a resolved value answers that: a settled promise's reaction comes first.
        const loadsOfOthers: Promise<boolean>[] = [];
        const getPage = e.getPage.bind(e);
        e.getPage = (n: number) => {
          if (n !== first) {
            const pending = {};
            loadsOfOthers.push(
              Promise.race([firstTask.promise, Promise.resolve(pending)]).then(
                (won) => won !== pending,
                () => true,
              ),
            );
          }
          return getPage(n);
        };
        const second = settle(e.renderPage(2, 1, document.createElement("canvas")));
        if (cancel) firstTask.cancel();
        const outcomes = [await settle(firstTask), await second];
        const afterFirst = await Promise.all(loadsOfOthers);
        await e.close();
        return { afterFirst, outcomes };
      },
      { first, cancel },
    );
    expect(result.afterFirst.length).toBeGreaterThan(0);
    expect(result.afterFirst.every(Boolean)).toBe(true);
    expect(result.outcomes).toEqual([outcome, "drawn"]);
  });

  test("other pages' annotations and geometry asked for during the first drawing load after its picture", async () => {
    await serveFixture(page, "five-pages.pdf", manyPageFile(5));
    const result = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("five-pages.pdf");
      let firstSettled = false;
      // Page 3, as when a reading position further on is restored.
      const firstTask = e.renderPage(3, 1, document.createElement("canvas"));
      const first = firstTask.promise.then(
        () => "drawn",
        (err: Error) => err.name,
      );
      void first.then(() => (firstSettled = true));
      const others = await Promise.all([
        e.getAnnotations(2).then(() => firstSettled),
        e.getPageGeometry(4).then(() => firstSettled),
        e.getPage(5).then(() => firstSettled),
      ]);
      // Once the first picture is up, pages load at once again.
      const again = await Promise.race([
        e.getAnnotations(1).then(() => "loaded"),
        new Promise((resolve) => setTimeout(() => resolve("still waiting"), 5000)),
      ]);
      const outcome = await first;
      await e.close();
      return { outcome, others, again };
    });
    expect(result).toEqual({ outcome: "drawn", others: [true, true, true], again: "loaded" });
  });

  test("the first drawn page's text layer is built after the frame that shows its picture", async () => {
    const order = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("hello-world.pdf");
      // Frames come only when the test lets them.
      const frames: FrameRequestCallback[] = [];
      const requestFrame = window.requestAnimationFrame;
      window.requestAnimationFrame = (callback) => frames.push(callback);
      const order: string[] = [];
      try {
        await e.renderPage(1, 1, document.createElement("canvas")).promise;
        const container = document.createElement("div");
        document.body.append(container);
        new MutationObserver((_, observer) => {
          observer.disconnect();
          order.push("built");
        }).observe(container, { childList: true });
        const task = e.renderTextLayer(1, 1, container);
        // The text has come, and a task has passed in which a layer not held back would be built.
        await e.getTextDetails(1);
        await new Promise((resolve) => setTimeout(resolve, 0));
        order.push("frame");
        for (const callback of frames.splice(0)) callback(performance.now());
        await task.promise;
        container.remove();
      } finally {
        window.requestAnimationFrame = requestFrame;
        await e.close();
      }
      return order;
    });
    expect(order).toEqual(["frame", "built"]);
  });

  test("render failures other than cancelling reach the caller", async () => {
    const outcome = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("broken-page.pdf");
      return e.renderPage(3, 1, document.createElement("canvas")).promise.then(
        () => "rendered",
        (err: Error) => err.name,
      );
    });
    expect(outcome).not.toBe("rendered");
    expect(outcome).not.toBe("RenderCancelledError");
  });
});

// Regions of annotations.pdf at scale 1 in canvas pixels (page height 792): each annotation's
// appearance fills its rectangle.
const REGIONS: Record<string, [number, number, number, number]> = {
  highlight: [55, 75, 40, 10],
  ink: [305, 397, 90, 90],
  link: [55, 547, 90, 40],
  widget: [205, 547, 90, 40],
};

describe("hiding annotations", () => {
  async function drawn(options: { hideMarkup?: boolean; hidden?: string[] }) {
    return page.evaluate(
      async ({ options, regions }) => {
        const k = window.korvia;
        const e = await k.openFixture("annotations.pdf");
        const canvas = document.createElement("canvas");
        await e.renderPage(1, 1, canvas, 0, { hideMarkup: options.hideMarkup, hidden: new Set(options.hidden ?? []) }).promise;
        const out: Record<string, boolean> = {};
        for (const [name, rect] of Object.entries(regions)) out[name] = k.pixelStats(canvas, rect).other > 0;
        return out;
      },
      { options, regions: REGIONS },
    );
  }

  test.each([
    { name: "nothing hidden", options: {}, expected: { highlight: true, ink: true, link: true, widget: true } },
    { name: "hideMarkup keeps links and widgets", options: { hideMarkup: true }, expected: { highlight: false, ink: false, link: true, widget: true } },
  ])("$name", async ({ options, expected }) => {
    expect(await drawn(options)).toEqual(expected);
  });

  test("a hidden ref leaves out that annotation for that render only", async () => {
    const ref = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("annotations.pdf");
      return (await e.getAnnotations(1)).find((a) => a.subtype === "Ink")!.ref;
    });
    expect(await drawn({ hidden: [ref] })).toEqual({ highlight: true, ink: false, link: true, widget: true });
    expect(await drawn({})).toMatchObject({ ink: true });
  });
});

describe("annotations", () => {
  test("file annotations convert with the engine's extra data", async () => {
    const result = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("annotations.pdf");
      return { first: await e.getAnnotations(1), second: await e.getAnnotations(2) };
    });
    const bySubtype = (s: string) => result.first.filter((a) => a.subtype === s).map((a) => a.markup);
    expect(result.first.map((a) => a.subtype)).toEqual([
      "Highlight", "Underline", "StrikeOut", "Text", "FreeText", "Square", "Square", "Circle", "Line", "Line", "Ink", "Link", "Widget",
    ]);
    expect(bySubtype("Highlight")[0]).toMatchObject({ kind: "highlight", opacity: 0.5, text: "marked", quads: [[50, 720, 100, 720, 50, 700, 100, 700], [100, 720, 150, 720, 100, 700, 150, 700]] });
    expect(bySubtype("Underline")[0]).toMatchObject({ color: "#0000ff", quads: [[50, 670, 150, 670, 50, 650, 150, 650]] });
    // /IC and /CA of Square and Circle.
    expect(bySubtype("Square")).toEqual([
      expect.objectContaining({ fill: "#0000ff", opacity: 0.4, strokeWidth: 4, color: "#ff0000", rect: { x: 52, y: 502, w: 96, h: 46 } }),
      expect.objectContaining({ fill: null, opacity: 0, strokeWidth: 0 }),
    ]);
    expect(bySubtype("Circle")[0]).toMatchObject({ fill: "#808080", opacity: 1 });
    // /L in file order, and the arrow moved to `to`.
    expect(bySubtype("Line")).toEqual([
      expect.objectContaining({ from: { x: 250, y: 400 }, to: { x: 50, y: 400 }, arrow: false }),
      expect.objectContaining({ from: { x: 250, y: 350 }, to: { x: 50, y: 350 }, arrow: true }),
    ]);
    expect(bySubtype("Ink")[0]).toMatchObject({ strokeWidth: 3, strokes: [[{ x: 310, y: 310 }, { x: 350, y: 390 }, { x: 390, y: 310 }]] });
    expect(bySubtype("FreeText")[0]).toMatchObject({ fontSize: 14, color: "#ff0000", text: "Free text" });
    expect(result.first.find((a) => a.subtype === "Link")).toMatchObject({ markup: null, rect: { x: 50, y: 200, w: 100, h: 50 } });
    expect(result.second[0].markup).toMatchObject({ kind: "freetext", rotation: 90, fontSize: 9 });
    for (const a of result.first) expect(a.ref).toMatch(/^\d+R$/);
  });
});

// What the page view leaves behind in the real program's web engine: the tiles of pages that left
// the view must be collectable once the script engine collects garbage. Weak references to their
// text overlays and canvases are taken while scrolling, so the test itself keeps none of them.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";
import { numberedPages, waitForDocument, writePdf } from "./reading-support";

const PAGES = 40;

let app: RunningApp;
let work: string;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "korvia-e2e-memory-"));
  const file = join(work, "numbered.pdf");
  await writePdf(file, numberedPages(PAGES));
  app = await startApp({ args: [file], cwd: work });
  await waitFor(() => app.exec<boolean>(`return document.readyState === "complete";`), "page load");
  await waitForDocument(app);
});

afterAll(async () => {
  await app?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

it("lets the overlays and canvases of pages scrolled past be collected", async () => {
  // Down to the last page a screen at a time, each step waiting for the pages in view to have
  // their text overlay built, then back to the first page.
  const taken = await app.exec<number>(
    `const scroller = document.querySelector(".page-view");
     window.leftBehind = [];
     const seen = new WeakSet();
     const take = () => {
       for (const tile of scroller.querySelectorAll(".page-tile")) {
         const overlay = tile.querySelector("[data-korvia-text-layer]");
         if (!overlay || seen.has(overlay) || !overlay.querySelector("span")) continue;
         seen.add(overlay);
         window.leftBehind.push({ page: Number(tile.dataset.page), overlay: new WeakRef(overlay),
                                  canvas: new WeakRef(tile.querySelector("canvas")) });
       }
     };
     const built = () => {
       const view = scroller.getBoundingClientRect();
       return [...scroller.querySelectorAll(".page-tile")].every((tile) => {
         const box = tile.getBoundingClientRect();
         return box.bottom <= view.top || box.top >= view.bottom || tile.querySelector("[data-korvia-text-layer] span");
       });
     };
     for (let before = -1; scroller.scrollTop !== before; ) {
       const end = performance.now() + 10000;
       while (!built() && performance.now() < end) await new Promise((r) => setTimeout(r, 20));
       take();
       before = scroller.scrollTop;
       scroller.scrollTop += scroller.clientHeight;
       await new Promise((r) => requestAnimationFrame(() => r()));
     }
     scroller.scrollTop = 0;
     return window.leftBehind.length;`,
  );
  // Most of the document's pages had an overlay of their own.
  expect(taken).toBeGreaterThanOrEqual(PAGES - 5);
  await waitFor(
    () => app.exec<boolean>(`return !!document.querySelector('.page-tile[data-page="1"] [data-korvia-text-layer] span');`),
    "page 1's overlay after scrolling back",
    30000,
  );

  // Each round asks for a full collection, and the next looks at what it left: weak references
  // are cleared only once the script that took them has ended.
  const alive = () =>
    app.exec<{ overlays: number; canvases: number; gone: number }>(
      `const mounted = new Set([...document.querySelectorAll(".page-tile")].map((tile) => Number(tile.dataset.page)));
       const gone = window.leftBehind.filter((entry) => !mounted.has(entry.page));
       const counts = { overlays: gone.filter((e) => e.overlay.deref()).length,
                        canvases: gone.filter((e) => e.canvas.deref()).length, gone: gone.length };
       releaseMemory();
       return counts;`,
    );
  let last = await alive();
  expect(last.gone).toBeGreaterThanOrEqual(PAGES - 10);
  // A few may stay referenced from the collector's view of the stack; a kept overlay keeps them all.
  const few = (n: number) => n <= 3;
  await waitFor(
    async () => {
      last = await alive();
      return few(last.overlays) && few(last.canvases);
    },
    "the pages scrolled past to be collected",
    60000,
  ).catch(() => undefined);
  expect(last.overlays).toBeLessThanOrEqual(3);
  expect(last.canvases).toBeLessThanOrEqual(3);
});

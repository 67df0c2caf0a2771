// What the markup end-to-end tests share: points of page 1, the markup bar and the items drawn on
// page 1's markup overlay.
import { expect } from "vitest";
import { waitFor, type RunningApp } from "./harness";
import { pageText, press, waitForDocument, type Point } from "./reading-support";

/** A viewport point of page 1 (a US Letter page) given in points from its top-left corner. */
export function at(app: RunningApp, x: number, y: number): Promise<Point> {
  return app.exec<Point>(
    `const r = document.querySelector('.page-tile[data-page="1"]').getBoundingClientRect();
     const s = r.width / 612;
     return { x: r.left + args[0] * s, y: r.top + args[1] * s };`,
    x,
    y,
  );
}

/** Waits for the markup fixture's first page and its text. */
export async function waitForMarkupFixture(app: RunningApp): Promise<void> {
  await waitForDocument(app);
  expect(await pageText(app, 1, 60000)).toContain("Mark this black line");
}

/** Ctrl+Shift+A, then waits for the markup bar. */
export async function showMarkupBar(app: RunningApp): Promise<void> {
  await press(app, "ctrl+shift+a");
  await waitFor(() => app.exec<boolean>(`return !!document.querySelector('[role="toolbar"][aria-label="Markup"]');`), "the markup bar");
}

/** Waits for the markup fixture, then opens the markup bar. */
export async function openMarkupBar(app: RunningApp): Promise<void> {
  await waitForMarkupFixture(app);
  await showMarkupBar(app);
}

export interface DrawnItem {
  readonly id: string;
  readonly kind: string;
  readonly origin: string | null;
  /** Bounding box in the page's user space (points, y up). */
  readonly box: { x: number; y: number; w: number; h: number };
  /** How much path data the item is drawn with (glyph outlines for text). */
  readonly outline: number;
}

/** The items drawn on page 1, read from its markup overlay, once each. */
export function drawnItems(app: RunningApp): Promise<DrawnItem[]> {
  return app.exec<DrawnItem[]>(`
    const tile = document.querySelector('.page-tile[data-page="1"]');
    if (!tile) return [];
    const t = tile.getBoundingClientRect();
    const scale = t.width / 612;
    const seen = new Map();
    for (const g of tile.querySelectorAll(".markup-layer > svg g[data-item-id]")) {
      if (seen.has(g.dataset.itemId)) continue;
      const r = g.getBoundingClientRect();
      seen.set(g.dataset.itemId, {
        id: g.dataset.itemId,
        kind: g.dataset.kind,
        origin: g.dataset.origin ?? null,
        box: { x: (r.left - t.left) / scale, y: 792 - (r.bottom - t.top) / scale, w: r.width / scale, h: r.height / scale },
        outline: [...g.querySelectorAll("path")].reduce((n, p) => n + (p.getAttribute("d") || "").length, 0),
      });
    }
    return [...seen.values()];`);
}

/** Waits until page 1 shows items that `ready` accepts (by default, exactly `count` of them). */
export function waitForItems(
  app: RunningApp,
  count: number,
  ready: (items: readonly DrawnItem[]) => boolean = () => true,
): Promise<DrawnItem[]> {
  return waitFor(
    async () => {
      const list = await drawnItems(app);
      return list.length === count && ready(list) && list;
    },
    `${count} markup items`,
    20000,
  );
}

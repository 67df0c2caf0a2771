// What the markup end-to-end tests share: points of page 1 and the markup bar.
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

/** Waits for the markup fixture's first page and its text, then opens the markup bar. */
export async function openMarkupBar(app: RunningApp): Promise<void> {
  await waitForDocument(app);
  expect(await pageText(app, 1, 60000)).toContain("Mark this black line");
  await press(app, "ctrl+shift+a");
  await waitFor(() => app.exec<boolean>(`return !!document.querySelector('[role="toolbar"][aria-label="Markup"]');`), "the markup bar");
}

// Markup in the real program with real pointer and keyboard input through the X server: a
// rectangle, an ink stroke, a highlight over selected text, moving and deleting annotations of the
// file, and undoing everything back to the clean title.
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";
import { at, drawnItems, showMarkupBar, waitForItems, waitForMarkupFixture } from "./markup-support";
import { click, drag, press, windowTitle } from "./reading-support";

const FIXTURE = fileURLToPath(new URL("../fixtures/markup.pdf", import.meta.url));
const CLEAN_TITLE = "markup.pdf \u2014 Korvia Viewer";

/** Scrolls the page view so that `y` (points from page 1's top) is as near the middle as it goes. */
async function scrollToPoint(app: RunningApp, y: number): Promise<void> {
  await app.exec(
    `const tile = document.querySelector('.page-tile[data-page="1"]');
     let view = tile.parentElement;
     while (view && view.scrollHeight <= view.clientHeight) view = view.parentElement;
     const r = tile.getBoundingClientRect();
     const box = view.getBoundingClientRect();
     view.scrollTop += r.top + args[0] * (r.width / 612) - (box.top + box.height / 2);
     return true;`,
    y,
  );
  // The point is on screen once the view has scrolled and painted.
  await waitFor(
    () =>
      app.exec<boolean>(
        `const r = document.querySelector('.page-tile[data-page="1"]').getBoundingClientRect();
         const y = r.top + args[0] * (r.width / 612);
         return new Promise((done) => requestAnimationFrame(() => done(y > 0 && y < innerHeight)));`,
        y,
      ),
    `page 1 at ${y} pt on screen`,
  );
}

async function line(app: RunningApp, from: [number, number], to: [number, number], steps = 6): Promise<void> {
  const a = await at(app, ...from);
  const b = await at(app, ...to);
  const path = Array.from({ length: steps }, (_, i) => ({
    x: a.x + ((b.x - a.x) * (i + 1)) / steps,
    y: a.y + ((b.y - a.y) * (i + 1)) / steps,
  }));
  await drag(app, a, path);
}

function waitForTitle(app: RunningApp, clean: boolean): Promise<string> {
  return waitFor(
    async () => {
      const title = windowTitle(app);
      return (title === CLEAN_TITLE) === clean && title;
    },
    clean ? "the clean title" : "the unsaved mark",
    20000,
  );
}

describe("markup with real input", () => {
  let work: string;
  let app: RunningApp;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "korvia-e2e-markup-"));
    const file = join(work, "markup.pdf");
    copyFileSync(FIXTURE, file);
    app = await startApp({ args: [file], cwd: work });
    await waitForMarkupFixture(app);
    await waitFor(() => app.exec<boolean>(`return document.querySelectorAll(".markup-hit[data-file-ref]").length === 2;`), "the file's markup");
  });

  afterAll(async () => {
    await app?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("opens the markup bar with Ctrl+Shift+A", async () => {
    await showMarkupBar(app);
  });

  it("draws a rectangle and an ink stroke", async () => {
    await click(app, '.markup-bar [aria-label="Rectangle"]');
    // Clear of the file's annotations (the note at 400..420 × 472..492 from the top).
    await line(app, [300, 300], [420, 360]);
    const [square] = await waitForItems(app, 1);
    expect(square.kind).toBe("square");
    expect(square.box.x).toBeCloseTo(300, -1);
    expect(square.box.w).toBeCloseTo(120, -1);
    expect(square.box.h).toBeCloseTo(60, -1);
    await waitForTitle(app, false);

    await click(app, '.markup-bar [aria-label="Draw"]');
    await line(app, [100, 220], [250, 260], 10);
    const list = await waitForItems(app, 2);
    expect(list[1].kind).toBe("ink");
    expect(list[1].box.x).toBeCloseTo(100, -1);
    expect(list[1].box.w).toBeCloseTo(150, -1);
  });

  it("highlights text selected with the mouse", async () => {
    await scrollToPoint(app, 82);
    await click(app, '.markup-bar [aria-label="Highlight"]');
    // Drag across the first line of text, from left of its first letter to past its end.
    await line(app, [76, 82], [330, 82], 8);
    const list = await waitForItems(app, 3);
    await waitForTitle(app, false);
    const highlight = list.find((i) => i.kind === "highlight")!;
    expect(highlight.box.y).toBeLessThan(700);
    expect(highlight.box.y + highlight.box.h).toBeGreaterThan(718);
  });

  it("moves the file's square and deletes its note", async () => {
    // The square lies below the window's first screen.
    await scrollToPoint(app, 450);
    await click(app, '.markup-bar [aria-label="Select markup"]');
    // The file's blue square spans 100..200 × 412..492 from the top; drag it 60 to the right.
    const before = (await drawnItems(app)).length;
    await line(app, [150, 450], [210, 450]);
    const list = await waitForItems(app, before + 1);
    const moved = list.find((i) => i.origin !== null)!;
    expect(moved.kind).toBe("square");
    expect(moved.box.x).toBeCloseTo(161, -1);
    // The file's annotation is no longer offered where it was: the item stands for it.
    const fileTargetAtOldPlace = await app.exec<boolean>(`
      const hits = document.elementsFromPoint(...args);
      return hits.some((el) => el.matches && el.matches('.markup-hit[data-file-ref]'));`, ...Object.values(await at(app, 120, 450)));
    expect(fileTargetAtOldPlace).toBe(false);

    // The note of the file at 400..420 × 472..492 from the top: select it and delete it.
    await click(app, ".markup-hit[data-file-ref]");
    await press(app, "Delete");
    await waitFor(() => app.exec<boolean>(`return document.querySelectorAll(".markup-hit[data-file-ref]").length === 0;`), "the note to be removed");
  });

  it("undoes every step back to the clean title", async () => {
    await press(app, "Escape");
    for (let i = 0; i < 5 && windowTitle(app) !== CLEAN_TITLE; i++) await press(app, "ctrl+z");
    await waitForItems(app, 0);
    await waitForTitle(app, true);
    await waitFor(() => app.exec<boolean>(`return document.querySelectorAll(".markup-hit[data-file-ref]").length === 2;`), "both file annotations back");
  });
});

// Files dropped on the window, as the host reports them: `files-dropped` carries the paths and the
// point in device pixels, which the UI turns into page pixels to find the thumbnail gap.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";
import { numberedPages, pageText, showThumbnails, tabsOf, thumbnailIds, waitForDocument, writePdf } from "./reading-support";

describe("files dropped on a window drawn at twice the pixel density", () => {
  let app: RunningApp;
  let work: string;
  let extra: string;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "korvia-drop-"));
    const doc = join(work, "doc.pdf");
    extra = join(work, "extra.pdf");
    // Small pages, so every tile and thumbnail is on screen at once.
    await writePdf(doc, numberedPages(3, [300, 200]));
    await writePdf(extra, [{ lines: ["Extra", "dropped"], size: [300, 200] }]);
    // Both on the command line: the dropped file is one the host allows, and doc.pdf is active.
    app = await startApp({ args: [extra, doc], cwd: work, env: { GDK_SCALE: "2" } });
    await waitFor(async () => (await tabsOf(app)).find((t) => t.active)?.title === "doc.pdf", "doc.pdf to be active", 60000);
    await waitForDocument(app);
    await showThumbnails(app, 3);
  });

  afterAll(async () => {
    await app?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  const thumbIds = () => thumbnailIds(app);

  it("inserts the file's pages at the thumbnail gap under the point", async () => {
    expect(await app.exec<number>(`return window.devicePixelRatio;`)).toBe(2);
    const before = await thumbIds();
    // The gap between the thumbnails of pages 1 and 2, in page pixels.
    const gap = await app.exec<{ x: number; y: number }>(
      `const box = (n) => document.querySelector('[aria-label="Pages"] [data-page="' + n + '"] .sidebar-thumb-picture')
         .getBoundingClientRect();
       const first = box(1);
       const second = box(2);
       return { x: first.left + first.width / 2, y: (first.bottom + second.top) / 2 };`,
    );
    // What the host sends for a drop there: the point in device pixels.
    await app.exec(
      `window.__korviaDispatch("files-dropped", { paths: [args[0]], x: args[1] * 2, y: args[2] * 2 });`,
      extra,
      gap.x,
      gap.y,
    );
    const after = await waitFor(async () => {
      const ids = await thumbIds();
      return ids.length === 4 && ids;
    }, "the dropped page");
    // The new page sits between pages 1 and 2; the text of page 2 is the dropped file's.
    expect([after[0], after[2], after[3]]).toEqual(before);
    expect(before).not.toContain(after[1]);
    expect(await pageText(app, 2, 60000)).toContain("Extra");
    // Inserted into the open document, not opened in a tab of its own.
    expect((await tabsOf(app)).map((t) => t.title)).toEqual(["extra.pdf", "doc.pdf"]);
  });
});

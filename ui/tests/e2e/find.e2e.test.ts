// Find in the real program: the search bar over a multi-page file, stepping with F3 and Shift+F3
// across pages, and closing the bar.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";
import {
  focusDocument,
  pageText,
  press,
  typeText,
  waitForDocument,
  writePdf,
  type PageContent,
} from "./reading-support";

// "Needle" on pages 2, 5 (twice: once in each case) and 9 of 10; the other pages have near misses.
const PAGES: PageContent[] = Array.from({ length: 10 }, (_, i) => {
  const page = i + 1;
  const lines = [`Page ${page}`];
  if (page === 2) lines.push("a needle in the hay");
  else if (page === 5) lines.push("Needle one", "and NEEDLE two");
  else if (page === 9) lines.push("the last needle");
  else lines.push("needl without its e", "just hay");
  return { lines };
});

interface FindState {
  readonly count: string;
  /** The page whose tile holds the current match's highlight, or null. */
  readonly currentPage: number | null;
  readonly currentText: string | null;
  /** The page number the view shows as current. */
  readonly viewPage: string | null;
}

function findState(app: RunningApp): Promise<FindState> {
  return app.exec<FindState>(`
    const current = document.querySelector(".page-tile .hl.current");
    const tile = current && current.closest(".page-tile");
    const count = document.querySelector('[role="search"] .search-count');
    const field = document.querySelector('[aria-label="Page number"]');
    return {
      count: count ? count.textContent : "",
      currentPage: tile ? Number(tile.dataset.page) : null,
      currentText: current ? current.textContent : null,
      viewPage: field ? field.value : null,
    };`);
}

/** Waits until the current match is highlighted on `page` with the count `count`. */
function currentMatch(app: RunningApp, page: number, count: string): Promise<FindState> {
  return waitFor(
    async () => {
      const state = await findState(app);
      return state.currentPage === page && state.count === count && state;
    },
    `match ${count} on page ${page}`,
    20000,
  );
}

/** Is the tile of `page` at least partly inside the page view's viewport? */
function pageInSight(app: RunningApp, page: number): Promise<boolean> {
  return app.exec<boolean>(
    `const view = document.querySelector('[aria-label="Document"]').getBoundingClientRect();
     const tile = document.querySelector('.page-tile[data-page="' + args[0] + '"]');
     if (!tile) return false;
     const r = tile.getBoundingClientRect();
     return r.bottom > view.top && r.top < view.bottom;`,
    page,
  );
}

describe("find in document", () => {
  let app: RunningApp;
  let work: string;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "korvia-e2e-find-"));
    const path = join(work, "haystack.pdf");
    await writePdf(path, PAGES);
    app = await startApp({ args: [path], cwd: work });
    await waitForDocument(app);
    expect(await pageText(app, 1)).toContain("Page 1");
  });

  afterAll(async () => {
    await app?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("finds every match in page order and steps across pages with F3, wrapping around", async () => {
    await focusDocument(app);
    await press(app, "ctrl+f");
    await waitFor(
      () => app.exec<boolean>(`return document.activeElement?.getAttribute("aria-label") === "Find in document";`),
      "the find field to take the focus",
    );
    await typeText(app, "needle");

    // The first match at or after the page being read (page 1) is current.
    const first = await currentMatch(app, 2, "1 of 4");
    expect(first.currentText?.toLowerCase()).toBe("needle");
    expect(await pageInSight(app, 2)).toBe(true);

    // F3 from the find field steps on; the view follows to the match's page.
    const steps: [number, string, string][] = [
      [5, "2 of 4", "Needle"],
      [5, "3 of 4", "NEEDLE"],
      [9, "4 of 4", "needle"],
      [2, "1 of 4", "needle"],
    ];
    for (const [page, count, text] of steps) {
      await press(app, "F3");
      const state = await currentMatch(app, page, count);
      expect(state.currentText, count).toBe(text);
      await waitFor(() => pageInSight(app, page), `page ${page} in sight`);
    }

    // Shift+F3 from the page view goes back, wrapping from the first match to the last.
    await focusDocument(app);
    await press(app, "shift+F3");
    await currentMatch(app, 9, "4 of 4");
    await waitFor(() => pageInSight(app, 9), "page 9 in sight");
    expect((await findState(app)).viewPage).toBe("9");
    await press(app, "shift+F3");
    const back = await currentMatch(app, 5, "3 of 4");
    expect(back.currentText).toBe("NEEDLE");

    // Every match is highlighted, the near misses on other pages are not.
    const marked = await app.exec<Record<string, number>>(`
      const counts = {};
      for (const mark of document.querySelectorAll(".page-tile .hl")) {
        const page = mark.closest(".page-tile").dataset.page;
        counts[page] = (counts[page] || 0) + 1;
      }
      return counts;`);
    expect(marked["5"]).toBe(2);
    for (const [page, n] of Object.entries(marked)) {
      expect({ page, n }).toEqual({ page, n: page === "5" ? 2 : 1 });
      expect(["2", "5", "9"]).toContain(page);
    }
  });

  it("shows No results for a word that is not there, and clears everything on Escape", async () => {
    await press(app, "ctrl+f");
    await waitFor(
      () => app.exec<boolean>(`return document.activeElement?.getAttribute("aria-label") === "Find in document";`),
      "the find field",
    );
    // Ctrl+F selected the old query, so typing replaces it.
    await typeText(app, "haystacks");
    await waitFor(async () => (await findState(app)).count === "No results", "No results", 20000);
    expect(await app.exec<number>(`return document.querySelectorAll(".page-tile .hl").length;`)).toBe(0);
    await app.exec(`window.__keysSeen = []; window.addEventListener("keydown", (e) => window.__keysSeen.push(e.key), true);`);
    await press(app, "F3");
    // F3 has reached the page and two frames have been drawn since: whatever it started shows by now.
    await waitFor(() => app.exec<boolean>(`return window.__keysSeen.includes("F3");`), "the F3 key");
    await app.exec(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
    expect((await findState(app)).count).toBe("No results");
    expect(await app.exec<number>(`return document.querySelectorAll(".page-tile .hl").length;`)).toBe(0);

    await press(app, "Escape");
    await waitFor(() => app.exec<boolean>(`return !document.querySelector('[role="search"]');`), "the bar to close");
    expect(
      await app.exec<string | null>(`return document.activeElement && document.activeElement.getAttribute("aria-label");`),
    ).toBe("Document");
  });
});

// Probes the benchmarks put into the page: when page 1 of the shown document was first drawn (and
// when any page was: a document opened again shows the page it was left at), and how many bytes
// read_file_range answered by then. Page times are epoch milliseconds
// (performance.timeOrigin + performance.now()), so they compare with process start times.

import type { RunningApp } from "../e2e/harness";
import { LAUNCH_MARK_PREFIX } from "../../src/state/launchMarks";
import { focusWindow, press } from "./keyboard";

/** A canvas of page 1 that holds a finished picture. */
export const PAGE_ONE_DRAWN = '.page-tile[data-page="1"] canvas.page-canvas.shown';
/** A canvas of any page that holds a finished picture. */
const PAGE_DRAWN = ".page-tile canvas.page-canvas.shown";

const INSTALL = `
  if (window.__bench) return window.__bench.installedAt;
  const now = () => performance.timeOrigin + performance.now();
  const bench = { installedAt: now(), openAt: null, drawnAt: null, anyDrawnAt: null, drawnBeforeInstall: false,
                  reads: [], seen: new WeakSet() };
  window.__bench = bench;
  const drawn = () => {
    if (bench.drawnAt !== null) return;
    for (const canvas of document.querySelectorAll(${JSON.stringify(PAGE_DRAWN)})) {
      if (bench.seen.has(canvas)) continue;
      bench.anyDrawnAt ??= now();
      if (canvas.matches(${JSON.stringify(PAGE_ONE_DRAWN)})) {
        bench.drawnAt = now();
        return;
      }
    }
  };
  if (document.querySelector(${JSON.stringify(PAGE_ONE_DRAWN)})) bench.drawnBeforeInstall = true;
  drawn();
  new MutationObserver(drawn).observe(document.documentElement,
    { subtree: true, childList: true, attributes: true, attributeFilter: ["class"] });

  const fetchInPage = window.fetch.bind(window);
  // Benchmarks that time the channel itself use the unwrapped fetch.
  bench.fetch = fetchInPage;
  window.fetch = async (input, init) => {
    const response = await fetchInPage(input, init);
    if (String(input).endsWith("/read_file_range") && init && typeof init.body === "string") {
      const { path } = JSON.parse(init.body);
      response.clone().arrayBuffer().then(
        (body) => bench.reads.push({ at: now(), path, bytes: body.byteLength }), () => {});
    }
    return response;
  };
  // The UI may install its dispatcher after the probes (its bridge loads with a later chunk), so
  // the probe stays in front of whatever is assigned.
  let dispatch = window.__korviaDispatch;
  const probe = (name, payload) => {
    if (name === "open-files" && bench.openAt === null) bench.openAt = now();
    return typeof dispatch === "function" ? dispatch(name, payload) : undefined;
  };
  Object.defineProperty(window, "__korviaDispatch", {
    configurable: true,
    get: () => probe,
    set: (next) => { dispatch = next; },
  });
  return bench.installedAt;`;

/**
 * Puts the probes into the page as early as the page can take them, retrying while the UI is
 * still loading. Answers the epoch time they were installed.
 */
export async function installProbes(app: RunningApp): Promise<number> {
  for (let attempt = 0; ; attempt++) {
    try {
      const ready = await app.exec<boolean>(
        `return location.protocol === "korvia:" && document.readyState !== "loading";`,
      );
      if (ready) return await app.exec<number>(INSTALL);
    } catch (err) {
      if (attempt > 300) throw err;
    }
    if (attempt > 300) throw new Error("the UI never loaded");
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

/** Forgets the page-1 pictures shown so far and the reads counted, before a new document opens. */
export async function armProbes(app: RunningApp): Promise<void> {
  await app.exec(`
    const bench = window.__bench;
    for (const canvas of document.querySelectorAll(${JSON.stringify(PAGE_DRAWN)})) bench.seen.add(canvas);
    bench.openAt = null;
    bench.drawnAt = null;
    bench.anyDrawnAt = null;
    bench.drawnBeforeInstall = false;
    bench.reads = [];
    // The UI marks each step once; with the marks gone, the next document marks its own steps.
    for (const mark of performance.getEntriesByType("mark")) {
      if (mark.name.startsWith(${JSON.stringify(LAUNCH_MARK_PREFIX)})) performance.clearMarks(mark.name);
    }`);
}

export interface FirstPage {
  /** Epoch milliseconds. */
  openAt: number | null;
  drawnAt: number;
  drawnBeforeInstall: boolean;
  /** Bytes read_file_range answered for the file named like `path` up to the first picture. */
  bytesBefore: number;
  /**
   * The UI's marks by name (without their prefix), epoch milliseconds: after armProbes, the steps
   * of this document's opening.
   */
  marks: Record<string, number>;
}

/**
 * Waits until page 1 of a document not seen before is drawn; with `anyPage`, until any of its pages
 * is (a document opened again shows the page where it was left, which need not be page 1).
 */
export async function waitFirstPage(
  app: RunningApp,
  path: string,
  { timeoutMs = 60_000, anyPage = false }: { timeoutMs?: number; anyPage?: boolean } = {},
): Promise<FirstPage> {
  return app.exec<FirstPage>(
    `const [path, timeoutMs, anyPage] = args;
     const bench = window.__bench;
     const end = performance.now() + timeoutMs;
     const drawnAt = () => (anyPage ? bench.anyDrawnAt : bench.drawnAt);
     while (drawnAt() === null) {
       if (performance.now() > end) {
         throw new Error((anyPage ? "no page" : "page 1") + " was drawn within " + timeoutMs + " ms");
       }
       await new Promise((r) => setTimeout(r, 5));
     }
     // A read answered just before the picture may still be counted by its clone.
     await new Promise((r) => setTimeout(r, 50));
     const bytesBefore = bench.reads
       .filter((read) => read.path.split("/").pop() === path.split("/").pop() && read.at <= drawnAt())
       .reduce((sum, read) => sum + read.bytes, 0);
     const marks = {};
     for (const mark of performance.getEntriesByType("mark")) {
       if (mark.name.startsWith(${JSON.stringify(LAUNCH_MARK_PREFIX)})) {
         marks[mark.name.slice(${LAUNCH_MARK_PREFIX.length})] = performance.timeOrigin + mark.startTime;
       }
     }
     return { openAt: bench.openAt, drawnAt: drawnAt(),
              drawnBeforeInstall: bench.drawnBeforeInstall, bytesBefore, marks };`,
    path,
    timeoutMs,
    anyPage,
  );
}

/**
 * Closes the active tab with Ctrl+W and waits until the program has stopped reading files.
 * Answers the bytes read_file_range had answered by then.
 */
export async function closeTabAndSettle(app: RunningApp): Promise<number> {
  focusWindow(app);
  await app.exec(`document.querySelector(".page-view")?.focus();`);
  press(app, "ctrl+w");
  return app.exec<number>(`
    const bench = window.__bench;
    const end = performance.now() + 60000;
    while (document.querySelector(".page-tile")) {
      if (performance.now() > end) throw new Error("Ctrl+W did not close the tab");
      await new Promise((r) => setTimeout(r, 20));
    }
    let count = -1;
    let since = performance.now();
    for (;;) {
      if (bench.reads.length !== count) {
        count = bench.reads.length;
        since = performance.now();
      } else if (performance.now() - since > 2000) {
        break;
      }
      if (performance.now() > end) throw new Error("the program kept reading after its tab closed");
      await new Promise((r) => setTimeout(r, 50));
    }
    return bench.reads.reduce((sum, read) => sum + read.bytes, 0);`);
}

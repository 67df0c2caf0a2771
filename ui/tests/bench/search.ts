// Driving the search bar as a user does (Ctrl+F, the word, Enter) and timing what it shows.

import type { RunningApp } from "../e2e/harness";
import { focusWindow, press, typeText } from "./keyboard";

export interface SearchTiming {
  /** From Enter to the first current-match highlight, or null when none was shown. */
  firstMatchMs: number | null;
  /** From Enter to the final count beside the input. */
  wholeMs: number;
  /**
   * From the first letter of the word typed to the end of the last search: the search may have
   * started (and even ended) before Enter when the letters came slowly.
   */
  fromTypingMs: number;
  /** The final count text, e.g. "1 of 2000" or "No results". */
  count: string;
}

const ARM = `
  const now = () => performance.now();
  const probe = { enterAt: null, firstMatchAt: null, doneAt: null, sawRunning: false,
                  textAtEnter: null, count: null, old: new WeakSet(),
                  firstKeyAt: null, busy: false, idleAt: null };
  for (const mark of document.querySelectorAll("span.hl")) probe.old.add(mark);
  const countText = () => document.querySelector(".search-count")?.textContent ?? "";
  // Older builds showed a spinner while searching; newer ones mark the bar busy.
  const running = (text) => text === "Searching…" || text.endsWith("+") ||
    document.querySelector(".search-spinner, .search-bar[aria-busy=true]") !== null;
  const check = () => {
    if (probe.doneAt !== null) return;
    const text = countText();
    // The last moment a search stopped running, Enter or not.
    const busy = running(text);
    if (probe.busy && !busy) probe.idleAt = now();
    probe.busy = busy;
    if (probe.enterAt === null) return;
    if (probe.firstMatchAt === null) {
      for (const mark of document.querySelectorAll("span.hl.current")) {
        if (!probe.old.has(mark)) { probe.firstMatchAt = now(); break; }
      }
    }
    if (running(text)) { probe.sawRunning = true; return; }
    if (text !== "" && (probe.sawRunning || text !== probe.textAtEnter)) {
      probe.doneAt = now();
      probe.count = text;
    }
  };
  const onKey = (event) => {
    if (event.key.length === 1 && probe.firstKeyAt === null) probe.firstKeyAt = now();
    if (event.key !== "Enter" || probe.enterAt !== null) return;
    probe.enterAt = now();
    probe.textAtEnter = countText();
    queueMicrotask(check);
  };
  window.addEventListener("keydown", onKey, true);
  const observer = new MutationObserver(check);
  observer.observe(document.documentElement,
    { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ["class"] });
  probe.stop = () => { observer.disconnect(); window.removeEventListener("keydown", onKey, true); };
  window.__benchSearch = probe;`;

const WAIT = `
  const [timeoutMs] = args;
  const probe = window.__benchSearch;
  const end = performance.now() + timeoutMs;
  while (probe.doneAt === null) {
    if (performance.now() > end) { probe.stop(); throw new Error("the search did not finish within " + timeoutMs + " ms"); }
    await new Promise((r) => setTimeout(r, 5));
  }
  // The current match may be marked a frame after the count settles.
  const settle = performance.now() + 1000;
  while (probe.firstMatchAt === null && !probe.count.startsWith("No") && performance.now() < settle) {
    await new Promise((r) => setTimeout(r, 5));
    for (const mark of document.querySelectorAll("span.hl.current")) {
      if (!probe.old.has(mark)) { probe.firstMatchAt = performance.now(); break; }
    }
  }
  probe.stop();
  return { firstMatchMs: probe.firstMatchAt === null ? null : probe.firstMatchAt - probe.enterAt,
           wholeMs: probe.doneAt - probe.enterAt,
           fromTypingMs: (probe.idleAt ?? probe.doneAt) - probe.firstKeyAt,
           count: probe.count };`;

async function waitForInput(app: RunningApp): Promise<void> {
  await app.exec(`
    const end = performance.now() + 10000;
    while (!(document.activeElement && document.activeElement.classList.contains("search-input"))) {
      if (performance.now() > end) throw new Error("Ctrl+F did not focus the search input");
      await new Promise((r) => setTimeout(r, 10));
    }`);
}

/** Opens the search bar with Ctrl+F, types `word` and Enter, and times the search. */
export async function searchFor(app: RunningApp, word: string, timeoutMs = 120_000): Promise<SearchTiming> {
  focusWindow(app);
  await app.exec(`document.querySelector(".page-view")?.focus();`);
  press(app, "ctrl+f");
  await waitForInput(app);
  await app.exec(ARM);
  typeText(app, word);
  press(app, "Return");
  return app.exec<SearchTiming>(WAIT, timeoutMs);
}

/** Closes the search bar (Escape in its input), clearing the search. */
export async function closeSearch(app: RunningApp): Promise<void> {
  press(app, "Escape");
  await app.exec(`
    const end = performance.now() + 5000;
    while (document.querySelector(".search-bar")) {
      if (performance.now() > end) throw new Error("Escape did not close the search bar");
      await new Promise((r) => setTimeout(r, 10));
    }`);
}

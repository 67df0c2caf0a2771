import { type Mock, beforeEach, describe, expect, test, vi } from "vitest";
import { createMatcher } from "../document/matcher";
import type { SearchMatch, SearchOptions } from "../document/search";
import { Store } from "../state/store";
import {
  type FrameScheduler,
  SEARCH_SETTLE_MS,
  type SearchableDocument,
  SearchController,
  type SearchState,
  initialSearchState,
} from "./searchController";

/** Frames that run only when the test says so. */
class ManualFrames implements FrameScheduler {
  private next = 1;
  readonly pending = new Map<number, () => void>();
  readonly #delayOf = new Map<number, number>();
  /** The delay of every request, in order. */
  readonly delays: number[] = [];
  get requested(): number {
    return this.delays.length;
  }
  request(callback: () => void, delayMs: number): number {
    this.delays.push(delayMs);
    const handle = this.next++;
    this.pending.set(handle, callback);
    this.#delayOf.set(handle, delayMs);
    return handle;
  }
  cancel(handle: number): void {
    this.pending.delete(handle);
  }
  /** Runs the callbacks pending now; with `maxDelayMs`, only those asked for with no longer delay. */
  run(maxDelayMs = Infinity): void {
    const due = [...this.pending].filter(([handle]) => (this.#delayOf.get(handle) ?? 0) <= maxDelayMs);
    for (const [handle] of due) this.pending.delete(handle);
    for (const [, callback] of due) callback();
  }
}

/**
 * A document of page texts searched with the real matcher. Each page waits for `release()` when
 * the document is gated, so a test can look at the store between pages.
 */
class TextDocument implements SearchableDocument {
  calls: SearchOptions[] = [];
  private gates: (() => void)[] = [];
  constructor(
    private readonly pages: readonly string[],
    private readonly gated = false,
    private readonly failAfter?: number,
  ) {}

  async search(query: string, options: SearchOptions): Promise<readonly SearchMatch[]> {
    this.calls.push(options);
    const match = createMatcher(query, options.caseSensitive ?? false);
    const all: SearchMatch[] = [];
    for (let n = 1; n <= this.pages.length; n++) {
      if (this.gated) await new Promise<void>((resolve) => this.gates.push(resolve));
      if (options.signal?.aborted) throw new Error("Search aborted");
      if (this.failAfter !== undefined && n > this.failAfter) throw new Error("worker gone");
      const hits = match(this.pages[n - 1]).map((h) => ({ page: n, ...h }));
      all.push(...hits);
      options.onPageResults?.(n, hits, this.pages.length);
    }
    return all;
  }

  /** Lets the next waiting page proceed and waits until its results were reported. */
  async release(): Promise<void> {
    for (let i = 0; i < 5 && this.gates.length === 0; i++) await Promise.resolve();
    this.gates.shift()?.();
    for (let i = 0; i < 5; i++) await Promise.resolve();
  }
}

/** 20 pages; "needle" on the given pages. */
function twentyPages(withNeedle: readonly number[]): string[] {
  return Array.from({ length: 20 }, (_, i) =>
    withNeedle.includes(i + 1) ? `page ${i + 1}\nthe needle here\n` : `page ${i + 1}\n`,
  );
}

let store: Store<SearchState>;
let frames: ManualFrames;
let log: Mock<(message: string, error: unknown) => void>;
let search: SearchController;

beforeEach(() => {
  store = new Store<SearchState>(initialSearchState);
  frames = new ManualFrames();
  log = vi.fn<(message: string, error: unknown) => void>();
  search = new SearchController(store, frames, log);
});

describe("runSearch", () => {
  test.each([
    ["a match at or after the from page becomes current", [3, 12], 10, 12],
    ["the from page itself counts", [3, 10, 12], 10, 10],
    ["with matches only before the from page, the first wraps around", [3], 10, 3],
    ["from page 1 the first match is current", [3, 12], 1, 3],
  ])("%s", async (_name, withNeedle, fromPage, currentPage) => {
    await search.runSearch(new TextDocument(twentyPages(withNeedle)), "Needle", fromPage);
    const state = store.get();
    expect(state.matches.map((m) => m.page)).toEqual(withNeedle);
    expect(state.matches[state.current].page).toBe(currentPage);
    expect(state).toMatchObject({ query: "Needle", searching: false, navSeq: 1 });
  });

  test("the first results appear on the next frame, later ones and progress every 500 ms; the wrap-around comes at the end", async () => {
    const document = new TextDocument(twentyPages([3, 4, 6]).slice(0, 8), true);
    const done = search.runSearch(document, "needle", 7);
    expect(store.get()).toMatchObject({ searching: true, matches: [], current: -1, progress: 0 });

    // Pages without matches: only progress, published after the interval.
    await document.release();
    await document.release();
    expect(frames.delays).toEqual([500]);
    // The first match does not wait for that: it is published on the next frame instead.
    await document.release();
    await document.release();
    expect(frames.delays).toEqual([500, 0]);
    expect(frames.pending.size).toBe(1);
    expect(store.get().matches).toEqual([]);
    frames.run();
    // Pages 3 and 4 reported before that frame share a single flush.
    expect(store.get()).toMatchObject({ searching: true, current: -1, navSeq: 0, progress: 4 / 8 });
    expect(store.get().matches.map((m) => m.page)).toEqual([3, 4]);

    const published = store.get().matches;
    await document.release();
    await document.release();
    expect(frames.delays).toEqual([500, 0, 500]);
    frames.run();
    expect(store.get().matches.map((m) => m.page)).toEqual([3, 4, 6]);
    expect(store.get().progress).toBe(6 / 8);

    // Progress alone leaves the published list as it was.
    const withSix = store.get().matches;
    expect(withSix).not.toBe(published);
    await document.release();
    frames.run();
    expect(store.get()).toMatchObject({ progress: 7 / 8 });
    expect(store.get().matches).toBe(withSix);

    await document.release();
    await done;
    expect(store.get()).toMatchObject({ searching: false, current: 0, navSeq: 1, progress: 1 });
    expect(frames.pending.size).toBe(0);
  });

  test("a match at the from page becomes current on the first flush", async () => {
    const document = new TextDocument(twentyPages([2, 7]).slice(0, 8), true);
    const done = search.runSearch(document, "needle", 2);
    await document.release();
    await document.release();
    frames.run();
    expect(store.get()).toMatchObject({ current: 0, navSeq: 1, searching: true });
    for (let n = 3; n <= 8; n++) await document.release();
    await done;
    // Choosing the same match again at the end does not scroll again.
    expect(store.get()).toMatchObject({ current: 0, navSeq: 1, searching: false });
    expect(store.get().matches).toHaveLength(2);
  });

  test("a new search aborts the previous one, whose results are never published", async () => {
    const first = new TextDocument(twentyPages([1, 2]), true);
    const firstDone = search.runSearch(first, "needle", 1);
    await first.release();
    const second = new TextDocument(["nothing", "one needle"]);
    await search.runSearch(second, "needle", 1);
    expect(first.calls[0].signal?.aborted).toBe(true);
    frames.run();
    await first.release();
    await firstDone;
    frames.run();
    expect(store.get().matches).toEqual([{ page: 2, start: 4, end: 10 }]);
    expect(store.get()).toMatchObject({ searching: false, current: 0 });
    expect(log).not.toHaveBeenCalled();
  });

  test.each([["   "], ["\n\t"], [""]])("a blank query %j starts no search", async (query) => {
    store.set({ matches: [{ page: 1, start: 0, end: 1 }], current: 0 });
    const document = new TextDocument(["a"]);
    await search.runSearch(document, query, 1);
    expect(document.calls).toEqual([]);
    expect(store.get()).toMatchObject({ query, matches: [], current: -1, searching: false });
  });

  test("the case switch of the store is passed to the document", async () => {
    store.set({ caseSensitive: true });
    const document = new TextDocument(["Straße STRASSE strasse"]);
    await search.runSearch(document, "strasse", 1);
    expect(document.calls[0].caseSensitive).toBe(true);
    expect(store.get().matches).toEqual([{ page: 1, start: 15, end: 22 }]);
  });

  test("a failing search logs and ends with the matches found so far", async () => {
    const document = new TextDocument(["needle", "needle", "needle"], false, 2);
    await search.runSearch(document, "needle", 1);
    expect(log).toHaveBeenCalledWith("[search]", expect.objectContaining({ message: "worker gone" }));
    expect(store.get()).toMatchObject({ searching: false, current: 0 });
    expect(store.get().matches.map((m) => m.page)).toEqual([1, 2]);
  });
});

describe("a search started by typing", () => {
  /** Every state the store takes from now on. */
  function recordStates(): SearchState[] {
    const seen: SearchState[] = [];
    store.subscribe((state) => seen.push(state));
    return seen;
  }

  test("keeps its matches to itself until it has run the settle time, then publishes on the next frame", async () => {
    const document = new TextDocument(twentyPages([1, 2]).slice(0, 4), true);
    const done = search.runSearch(document, "needle", 1, { typed: true });
    await document.release();
    await document.release();
    expect(frames.delays).toEqual([SEARCH_SETTLE_MS]);
    expect(store.get()).toMatchObject({ matches: [], current: -1, navSeq: 0, searching: true });
    frames.run();
    expect(frames.delays).toEqual([SEARCH_SETTLE_MS, 0]);
    frames.run();
    expect(store.get().matches.map((m) => m.page)).toEqual([1, 2]);
    expect(store.get()).toMatchObject({ current: 0, navSeq: 1, searching: true });
    // From then on it publishes as any search does.
    await document.release();
    expect(frames.delays).toEqual([SEARCH_SETTLE_MS, 0, 500]);
    await document.release();
    await done;
    expect(store.get()).toMatchObject({ current: 0, navSeq: 1, searching: false, progress: 1 });
  });

  test("one that ends before the settle time publishes all at its end", async () => {
    await search.runSearch(new TextDocument(twentyPages([4, 9])), "needle", 1, { typed: true });
    expect(store.get().matches.map((m) => m.page)).toEqual([4, 9]);
    expect(store.get()).toMatchObject({ current: 0, navSeq: 1, searching: false });
    expect(frames.pending.size).toBe(0);
  });

  test.each([
    ["the next letter's search", (document: SearchableDocument) => search.runSearch(document, "needles", 1, { typed: true })],
    ["a search started with Enter", (document: SearchableDocument) => search.runSearch(document, "needles", 1)],
    ["closing the bar", () => search.clearSearch()],
  ])("replaced by %s before it settles, none of its matches reach the store", async (_name, replace) => {
    const seen = recordStates();
    const document = new TextDocument(twentyPages([1, 2, 3]).slice(0, 5), true);
    const done = search.runSearch(document, "needle", 1, { typed: true });
    // Frames pass between its pages, but not the settle time.
    for (let n = 1; n <= 3; n++) {
      await document.release();
      frames.run(0);
    }
    await replace(new TextDocument(["no such word"]));
    frames.run();
    frames.run();
    await document.release();
    await document.release();
    await done;
    frames.run();
    expect(seen.length).toBeGreaterThan(0);
    for (const state of seen) {
      expect(state.matches).toEqual([]);
      expect(state.current).toBe(-1);
      expect(state.navSeq).toBe(0);
    }
  });

  test("a changed input holds the running search's publications until it ends", async () => {
    const document = new TextDocument(twentyPages([1, 2, 3]).slice(0, 4), true);
    const done = search.runSearch(document, "needle", 1);
    await document.release();
    frames.run();
    expect(store.get().matches.map((m) => m.page)).toEqual([1]);
    search.hold();
    await document.release();
    await document.release();
    frames.run();
    expect(store.get().matches.map((m) => m.page)).toEqual([1]);
    expect(store.get().progress).toBe(1 / 4);
    await document.release();
    await done;
    expect(store.get().matches.map((m) => m.page)).toEqual([1, 2, 3]);
    expect(store.get()).toMatchObject({ current: 0, navSeq: 1, searching: false, progress: 1 });
  });

  test.each([
    ["not settled yet", { typed: true }, false, true],
    ["held since the input changed", {}, true, true],
    ["publishing as usual", {}, false, false],
  ])("showNow on a running search %s", async (_name, options, held, shows) => {
    const document = new TextDocument(twentyPages([2, 3]).slice(0, 4), true);
    const done = search.runSearch(document, "needle", 1, options);
    if (held) search.hold();
    await document.release();
    await document.release();
    expect(search.showNow()).toBe(shows);
    if (shows) {
      // At once, without waiting for a frame, and publishing as usual afterwards.
      expect(store.get().matches.map((m) => m.page)).toEqual([2]);
      expect(store.get()).toMatchObject({ current: 0, navSeq: 1, searching: true });
      expect(frames.pending.size).toBe(0);
      await document.release();
      expect([...frames.delays].pop()).toBe(500);
    }
    await document.release();
    await document.release();
    await done;
    expect(store.get().matches.map((m) => m.page)).toEqual([2, 3]);
    expect(search.showNow()).toBe(false);
  });
});

describe("stepMatch", () => {
  async function withMatches(count: number): Promise<void> {
    await search.runSearch(new TextDocument(["x ".repeat(count)]), "x", 1);
  }

  test("with no matches nothing happens", () => {
    search.stepMatch(1);
    expect(store.get()).toEqual(initialSearchState);
  });

  test.each([
    ["next from the first", 3, 0, 1, 1],
    ["next from the last wraps to the first", 3, 2, 1, 0],
    ["previous from the first wraps to the last", 3, 0, -1, 2],
    ["previous from the middle", 3, 1, -1, 0],
    ["next from none goes to the first", 3, -1, 1, 0],
    ["previous from none goes to the first", 3, -1, -1, 0],
    ["a single match stays current", 1, 0, 1, 0],
  ] as const)("%s", async (_name, count, from, direction, to) => {
    await withMatches(count);
    store.set({ current: from });
    const navSeq = store.get().navSeq;
    search.stepMatch(direction);
    expect(store.get()).toMatchObject({ current: to, navSeq: navSeq + 1 });
  });

  test.each([1, -1] as const)(
    "a step (%i) on a typed search that has not settled shows its first match",
    async (direction) => {
      const document = new TextDocument(["x", "needle", "needle needle", "x"], true);
      const done = search.runSearch(document, "needle", 1, { typed: true });
      await document.release();
      await document.release();
      expect(store.get().matches).toHaveLength(0);
      search.stepMatch(direction);
      expect(store.get().matches.map((m) => m.page)).toEqual([2]);
      expect(store.get()).toMatchObject({ current: 0, navSeq: 1 });
      await document.release();
      await document.release();
      await done;
      expect(store.get().matches.map((m) => m.page)).toEqual([2, 3, 3]);
      expect(store.get()).toMatchObject({ current: 0, searching: false });
    },
  );

  test("a step while the search runs is not taken back by the next flush", async () => {
    const document = new TextDocument(["needle", "needle", "needle needle"], true);
    const done = search.runSearch(document, "needle", 1);
    await document.release();
    await document.release();
    frames.run();
    search.stepMatch(1);
    expect(store.get().current).toBe(1);
    await document.release();
    await done;
    expect(store.get()).toMatchObject({ current: 1, navSeq: 2, searching: false });
    expect(store.get().matches).toHaveLength(4);
  });
});

describe("clearSearch", () => {
  test("aborts the running search and resets the store, keeping navSeq counting", async () => {
    store.set({ open: true, caseSensitive: true });
    const document = new TextDocument(["needle", "needle"], true);
    const done = search.runSearch(document, "needle", 1);
    await document.release();
    frames.run();
    expect(store.get().navSeq).toBe(1);
    search.clearSearch();
    expect(document.calls[0].signal?.aborted).toBe(true);
    expect(store.get()).toEqual({ ...initialSearchState, navSeq: 1 });
    await document.release();
    await done;
    frames.run();
    expect(store.get()).toEqual({ ...initialSearchState, navSeq: 1 });

    await search.runSearch(new TextDocument(["needle"]), "needle", 1);
    expect(store.get()).toMatchObject({ current: 0, navSeq: 2 });
  });
});

// Find-in-document state and its operations for one session: at most one running search. Its
// first matches are published on the next frame, later matches and progress twice a second: every
// publication repaints the bar and the pages' highlights, and without a GPU every repaint of the
// view costs the host a redraw of the whole window (some 60 ms of its main thread here).
import type { SearchMatch, SearchOptions } from "../document/search";
import { Store } from "../state/store";

export interface SearchState {
  /** The search bar is shown. */
  readonly open: boolean;
  /** The query of the last search started. */
  readonly query: string;
  readonly caseSensitive: boolean;
  /** All matches found so far, in page order and, within a page, in text order. */
  readonly matches: readonly SearchMatch[];
  /** Index of the current match in `matches`, −1 for none. */
  readonly current: number;
  readonly searching: boolean;
  /** Share of the pages searched so far by the running search, 0 to 1. */
  readonly progress: number;
  /** Raised whenever the current match is newly chosen; the page view scrolls once per value. */
  readonly navSeq: number;
}

export const initialSearchState: SearchState = {
  open: false,
  query: "",
  caseSensitive: false,
  matches: [],
  current: -1,
  searching: false,
  progress: 0,
  navSeq: 0,
};

/** Least time between two publications of a running search after its first. */
export const SEARCH_PUBLISH_INTERVAL_MS = 500;

/**
 * How long a search started by typing keeps its first matches to itself. While the document's text
 * is still being read, a word typed at a busy moment arrives a letter or two at a time, and each
 * partial word starts a search of its own: published at once, each would mark its matches on the
 * visible pages and scroll to its first one, only to be replaced by the next letter's search.
 */
export const SEARCH_SETTLE_MS = 300;

export interface RunOptions {
  /**
   * Started by typing: the first matches are published only once the search has run
   * SEARCH_SETTLE_MS without being replaced, or when it ends.
   */
  readonly typed?: boolean;
}

/** What a search needs of a document: the page-by-page search of the edited page list. */
export interface SearchableDocument {
  search(query: string, options: SearchOptions): Promise<readonly SearchMatch[]>;
}

/** Runs a callback on a later frame; injectable so tests can drive frames by hand. */
export interface FrameScheduler {
  /** Runs `callback` on the first frame at least `delayMs` from now. */
  request(callback: () => void, delayMs: number): number;
  cancel(handle: number): void;
}

function nextFrame(callback: () => void): () => void {
  if (typeof requestAnimationFrame !== "function") {
    const timer = setTimeout(callback, 16);
    return () => clearTimeout(timer);
  }
  const frame = requestAnimationFrame(() => callback());
  return () => cancelAnimationFrame(frame);
}

class AnimationFrames implements FrameScheduler {
  #next = 1;
  readonly #cancels = new Map<number, () => void>();

  request(callback: () => void, delayMs: number): number {
    const handle = this.#next++;
    const run = () => {
      this.#cancels.delete(handle);
      callback();
    };
    if (delayMs <= 0) {
      this.#cancels.set(handle, nextFrame(run));
    } else {
      const timer = setTimeout(() => this.#cancels.set(handle, nextFrame(run)), delayMs);
      this.#cancels.set(handle, () => clearTimeout(timer));
    }
    return handle;
  }

  cancel(handle: number): void {
    this.#cancels.get(handle)?.();
    this.#cancels.delete(handle);
  }
}

export function isBlankQuery(query: string): boolean {
  return /^[\p{White_Space}\ufeff]*$/u.test(query);
}

interface RunningSearch {
  readonly abort: AbortController;
  readonly collected: SearchMatch[];
  /** The match this search made current, −1 while none was chosen. */
  chosen: number;
  progress: number;
  frame: number | null;
  /** The pending publication is the first one with matches, due on the next frame. */
  frameSoon: boolean;
  /** Publishes nothing before it ends: the input changed since it started, or it has not settled. */
  quiet: "held" | "settling" | null;
  settleFrame: number | null;
}

export class SearchController {
  private active: RunningSearch | null = null;

  constructor(
    readonly store: Store<SearchState> = new Store<SearchState>(initialSearchState),
    private readonly frames: FrameScheduler = new AnimationFrames(),
    private readonly log: (message: string, error: unknown) => void = (message, error) =>
      console.error(message, error),
  ) {}

  /**
   * Starts a search of the document, aborting the running one. The first match at or after
   * `fromPage` becomes current; when there is none, the first match of the document. The promise
   * settles when this search has ended, whether it completed, failed or was aborted.
   */
  async runSearch(
    document: SearchableDocument,
    query: string,
    fromPage: number,
    { typed = false }: RunOptions = {},
  ): Promise<void> {
    this.abortActive();
    const { caseSensitive } = this.store.get();
    if (isBlankQuery(query)) {
      this.store.set({ query, matches: [], current: -1, searching: false });
      return;
    }
    this.store.set({ query, matches: [], current: -1, searching: true, progress: 0 });
    const run: RunningSearch = {
      abort: new AbortController(),
      collected: [],
      chosen: -1,
      progress: 0,
      frame: null,
      frameSoon: false,
      quiet: typed ? "settling" : null,
      settleFrame: null,
    };
    this.active = run;
    if (typed) {
      run.settleFrame = this.frames.request(() => {
        run.settleFrame = null;
        if (run.quiet !== "settling") return;
        run.quiet = null;
        if (run.collected.length > 0) this.schedule(run, true);
      }, SEARCH_SETTLE_MS);
    }
    const { signal } = run.abort;

    const onPageResults = (page: number, hits: readonly SearchMatch[], pageCount: number): void => {
      if (signal.aborted) return;
      run.progress = pageCount > 0 ? Math.min(1, page / pageCount) : 1;
      if (hits.length > 0) {
        const first = run.collected.length;
        run.collected.push(...hits);
        if (run.chosen < 0 && page >= fromPage) run.chosen = first;
      }
      // The store holds what this run published last: none of its matches yet while it is empty.
      this.schedule(run, hits.length > 0 && this.store.get().matches.length === 0);
    };

    try {
      await document.search(query, { caseSensitive, signal, onPageResults });
      if (signal.aborted) return;
      this.finish(run);
    } catch (error) {
      if (signal.aborted) return;
      this.log("[search]", error);
      this.finish(run);
    } finally {
      if (this.active === run) this.active = null;
    }
  }

  /**
   * The text being searched for was changed: the running search, about to be replaced, publishes
   * nothing more until it ends.
   */
  hold(): void {
    const run = this.active;
    if (run === null) return;
    run.quiet = "held";
    this.cancelFrames(run);
  }

  /**
   * Publishes at once what the running search has kept to itself (held or not settled yet), and
   * lets it publish as usual from now on. False when it kept nothing back.
   */
  showNow(): boolean {
    const run = this.active;
    if (run === null || run.quiet === null) return false;
    run.quiet = null;
    this.cancelFrames(run);
    if (run.collected.length > 0) this.flush(run, {});
    return true;
  }

  /**
   * Moves to the next (+1) or previous (−1) match, wrapping both ways. While the running search
   * keeps its matches back, the step shows them (at the first match) instead.
   */
  stepMatch(direction: 1 | -1): void {
    if (this.showNow()) return;
    const { matches, current, navSeq } = this.store.get();
    if (matches.length === 0) return;
    const count = matches.length;
    const next = current < 0 ? 0 : (((current + direction) % count) + count) % count;
    this.store.set({ current: next, navSeq: navSeq + 1 });
    // A search still running must not take the user's choice back on its next flush.
    if (this.active !== null) this.active.chosen = next;
  }

  /**
   * Aborts the running search and resets the store, which also closes the bar. `navSeq` keeps
   * counting up, so that a view which remembers the last value it scrolled for still scrolls for
   * the first match of a later search.
   */
  clearSearch(): void {
    this.abortActive();
    this.store.set({ ...initialSearchState, navSeq: this.store.get().navSeq });
  }

  openSearch(): void {
    this.store.set({ open: true });
  }

  setCaseSensitive(caseSensitive: boolean): void {
    this.store.set({ caseSensitive });
  }

  private abortActive(): void {
    const run = this.active;
    if (run === null) return;
    this.active = null;
    run.abort.abort();
    this.cancelFrames(run);
  }

  private cancelFrames(run: RunningSearch): void {
    if (run.frame !== null) this.frames.cancel(run.frame);
    if (run.settleFrame !== null) this.frames.cancel(run.settleFrame);
    run.frame = null;
    run.settleFrame = null;
  }

  /**
   * Publishes the running search's state later: its first matches on the next frame, anything
   * else at least SEARCH_PUBLISH_INTERVAL_MS from now.
   */
  private schedule(run: RunningSearch, soon: boolean): void {
    if (run.quiet !== null) return;
    if (run.frame !== null) {
      if (!soon || run.frameSoon) return;
      this.frames.cancel(run.frame);
    }
    run.frameSoon = soon;
    run.frame = this.frames.request(
      () => {
        run.frame = null;
        this.flush(run, {});
      },
      soon ? 0 : SEARCH_PUBLISH_INTERVAL_MS,
    );
  }

  private finish(run: RunningSearch): void {
    this.cancelFrames(run);
    if (run.chosen < 0 && run.collected.length > 0) run.chosen = 0;
    this.flush(run, { searching: false, progress: 1 });
  }

  private flush(run: RunningSearch, extra: Partial<SearchState>): void {
    if (run.abort.signal.aborted) return;
    const state = this.store.get();
    const patch: { -readonly [K in keyof SearchState]?: SearchState[K] } = {
      progress: run.progress,
      ...extra,
    };
    // The same list stays in the store while nothing was added, so its readers need not look again.
    if (state.matches.length !== run.collected.length) patch.matches = run.collected.slice();
    if (run.chosen !== state.current) {
      patch.current = run.chosen;
      patch.navSeq = state.navSeq + 1;
    }
    this.store.set(patch);
  }
}

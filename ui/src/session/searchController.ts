// Find-in-document state and its operations for one session: at most one running search,
// results published at most once per animation frame.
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
  navSeq: 0,
};

/** What a search needs of a document: the page-by-page search of the edited page list. */
export interface SearchableDocument {
  search(query: string, options: SearchOptions): Promise<readonly SearchMatch[]>;
}

/** Runs a callback on a later frame; injectable so tests can drive frames by hand. */
export interface FrameScheduler {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

const animationFrames: FrameScheduler = {
  request: (callback) =>
    typeof requestAnimationFrame === "function"
      ? requestAnimationFrame(() => callback())
      : (setTimeout(callback, 16) as unknown as number),
  cancel: (handle) =>
    typeof cancelAnimationFrame === "function" ? cancelAnimationFrame(handle) : clearTimeout(handle),
};

export function isBlankQuery(query: string): boolean {
  return /^[\p{White_Space}\ufeff]*$/u.test(query);
}

interface RunningSearch {
  readonly abort: AbortController;
  readonly collected: SearchMatch[];
  /** The match this search made current, −1 while none was chosen. */
  chosen: number;
  frame: number | null;
}

export class SearchController {
  private active: RunningSearch | null = null;

  constructor(
    readonly store: Store<SearchState> = new Store<SearchState>(initialSearchState),
    private readonly frames: FrameScheduler = animationFrames,
    private readonly log: (message: string, error: unknown) => void = (message, error) =>
      console.error(message, error),
  ) {}

  /**
   * Starts a search of the document, aborting the running one. The first match at or after
   * `fromPage` becomes current; when there is none, the first match of the document. The promise
   * settles when this search has ended, whether it completed, failed or was aborted.
   */
  async runSearch(document: SearchableDocument, query: string, fromPage: number): Promise<void> {
    this.abortActive();
    const { caseSensitive } = this.store.get();
    if (isBlankQuery(query)) {
      this.store.set({ query, matches: [], current: -1, searching: false });
      return;
    }
    this.store.set({ query, matches: [], current: -1, searching: true });
    const run: RunningSearch = { abort: new AbortController(), collected: [], chosen: -1, frame: null };
    this.active = run;
    const { signal } = run.abort;

    const onPageResults = (page: number, hits: readonly SearchMatch[]): void => {
      if (signal.aborted || hits.length === 0) return;
      const first = run.collected.length;
      run.collected.push(...hits);
      if (run.chosen < 0 && page >= fromPage) run.chosen = first;
      if (run.frame === null) {
        run.frame = this.frames.request(() => {
          run.frame = null;
          this.flush(run, {});
        });
      }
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

  /** Moves to the next (+1) or previous (−1) match, wrapping both ways. */
  stepMatch(direction: 1 | -1): void {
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
    if (run.frame !== null) this.frames.cancel(run.frame);
    run.frame = null;
  }

  private finish(run: RunningSearch): void {
    if (run.frame !== null) this.frames.cancel(run.frame);
    run.frame = null;
    if (run.chosen < 0 && run.collected.length > 0) run.chosen = 0;
    this.flush(run, { searching: false });
  }

  private flush(run: RunningSearch, extra: Partial<SearchState>): void {
    if (run.abort.signal.aborted) return;
    const state = this.store.get();
    const patch: { -readonly [K in keyof SearchState]?: SearchState[K] } = {
      ...extra,
      matches: run.collected.slice(),
    };
    if (run.chosen !== state.current) {
      patch.current = run.chosen;
      patch.navSeq = state.navSeq + 1;
    }
    this.store.set(patch);
  }
}

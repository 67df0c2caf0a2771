// One pass over a document's pages that extracts each page's text once into its DocumentTexts,
// several pages in flight so the extracting worker never waits for the next request. Pages asked
// for while the pass runs jump the queue.
import type { DocumentTexts } from "./textStore";
import type { PageText } from "./types";

/** Pages requested at once while someone waits for a page; hides the round trips to the worker. */
export const TEXT_PASS_CONCURRENCY = 8;
/**
 * Pages requested at once while nobody waits: enough to keep the worker busy, little enough that
 * the passes of other open documents leave room for the one being searched.
 */
export const TEXT_PASS_BACKGROUND = 2;

export type PageTextLoader = (n: number) => Promise<PageText>;

interface Waiter {
  resolve(text: PageText): void;
  reject(error: unknown): void;
}

export class TextPassStoppedError extends Error {
  override name = "TextPassStoppedError";
  constructor() {
    super("The text pass was stopped.");
  }
}

export class TextPass {
  readonly #texts: DocumentTexts;
  readonly #load: PageTextLoader;
  readonly #concurrency: number;
  readonly #background: number;
  readonly #waiters = new Map<number, Waiter[]>();
  readonly #inFlight = new Set<number>();
  readonly #failed = new Set<number>();
  readonly #urgent: number[] = [];
  #cursor = 1;
  #started = false;
  #stopped = false;
  #finish!: () => void;
  /** Settles when every page was tried, or when the pass stopped. */
  readonly done: Promise<void>;

  constructor(
    texts: DocumentTexts,
    load: PageTextLoader,
    concurrency = TEXT_PASS_CONCURRENCY,
    background = TEXT_PASS_BACKGROUND,
  ) {
    this.#texts = texts;
    this.#load = load;
    this.#concurrency = Math.max(1, concurrency);
    this.#background = Math.max(1, Math.min(background, this.#concurrency));
    this.done = new Promise((resolve) => (this.#finish = resolve));
  }

  get stopped(): boolean {
    return this.#stopped;
  }

  start(): void {
    if (this.#started || this.#stopped) return;
    this.#started = true;
    this.#pump();
  }

  /**
   * Page n's text: stored, or from the pass, moved ahead of the pages not yet begun. Rejects when
   * the page's load fails or the pass stops first.
   */
  text(n: number): Promise<PageText> {
    const stored = this.#texts.get(n);
    if (stored) return Promise.resolve(stored);
    if (this.#stopped) return Promise.reject(new TextPassStoppedError());
    if (this.#failed.has(n)) return Promise.reject(new Error(`The text of page ${n} could not be read.`));
    const promise = new Promise<PageText>((resolve, reject) => {
      this.#waiters.set(n, [...(this.#waiters.get(n) ?? []), { resolve, reject }]);
    });
    if (!this.#inFlight.has(n)) this.#urgent.push(n);
    this.start();
    this.#pump();
    return promise;
  }

  /** Stops asking for pages; waiting callers get TextPassStoppedError. */
  stop(): void {
    if (this.#stopped) return;
    this.#stopped = true;
    this.#urgent.length = 0;
    const waiters = [...this.#waiters.values()].flat();
    this.#waiters.clear();
    for (const waiter of waiters) waiter.reject(new TextPassStoppedError());
    this.#finish();
  }

  #next(): number | null {
    while (this.#urgent.length > 0) {
      const n = this.#urgent.shift()!;
      if (!this.#inFlight.has(n) && !this.#texts.get(n) && !this.#failed.has(n)) return n;
    }
    while (this.#cursor <= this.#texts.pageCount) {
      const n = this.#cursor++;
      if (!this.#inFlight.has(n) && !this.#texts.get(n) && !this.#failed.has(n)) return n;
    }
    return null;
  }

  #pump(): void {
    if (!this.#started || this.#stopped) return;
    const limit = this.#waiters.size > 0 ? this.#concurrency : this.#background;
    while (this.#inFlight.size < limit) {
      const n = this.#next();
      if (n === null) break;
      this.#inFlight.add(n);
      this.#load(n).then(
        (text) => this.#settle(n, () => this.#stored(n, text)),
        (error: unknown) => this.#settle(n, () => this.#failedPage(n, error)),
      );
    }
    if (this.#inFlight.size === 0) this.#finish();
  }

  #settle(n: number, outcome: () => void): void {
    this.#inFlight.delete(n);
    if (this.#stopped) return;
    outcome();
    this.#pump();
  }

  #stored(n: number, text: PageText): void {
    const waiters = this.#waiters.get(n) ?? [];
    this.#waiters.delete(n);
    for (const waiter of waiters) waiter.resolve(text);
    // Without room for it the pass cannot keep anything more; later pages come from elsewhere.
    if (!this.#texts.put(n, text)) this.stop();
  }

  #failedPage(n: number, error: unknown): void {
    this.#failed.add(n);
    const waiters = this.#waiters.get(n) ?? [];
    this.#waiters.delete(n);
    for (const waiter of waiters) waiter.reject(error);
  }
}

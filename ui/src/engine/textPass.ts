// One pass over a document's pages that extracts each page's text once into its DocumentTexts.
// Pages are asked for in batches, one round trip to the worker for many pages. While someone waits
// for a page the batches grow, so the first pages come back soon and the rest at full speed; while
// nobody waits, one small batch at a time leaves the worker free for drawing. Pages asked for while
// the pass runs jump the queue.
import type { DocumentTexts } from "./textStore";
import type { PageText } from "./types";

export interface TextPassPacing {
  /** Pages in one batch while nobody waits. */
  readonly background: number;
  /** Pages in the first batch once someone waits; each later batch doubles up to `largest`. */
  readonly first: number;
  readonly largest: number;
  /** Batches in flight while someone waits (one while nobody does). */
  readonly inFlight: number;
}

export const TEXT_PASS_PACING: TextPassPacing = { background: 8, first: 4, largest: 64, inFlight: 2 };

/** The texts of the given pages, in their order; a page that could not be read gives its error. */
export type PageTextLoader = (pages: readonly number[]) => Promise<readonly (PageText | Error)[]>;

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
  readonly #pacing: TextPassPacing;
  readonly #waiters = new Map<number, Waiter[]>();
  readonly #inFlight = new Set<number>();
  readonly #failed = new Map<number, Error>();
  readonly #urgent: number[] = [];
  #batches = 0;
  #full = false;
  #size: number;
  #cursor = 1;
  #started = false;
  #stopped = false;
  #finish!: () => void;
  /** Settles when every page was tried, or when the pass stopped. */
  readonly done: Promise<void>;

  constructor(texts: DocumentTexts, load: PageTextLoader, pacing: TextPassPacing = TEXT_PASS_PACING) {
    this.#texts = texts;
    this.#load = load;
    this.#pacing = pacing;
    this.#size = pacing.first;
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
    const failure = this.#failed.get(n);
    if (failure) return Promise.reject(failure);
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

  #wanted(n: number): boolean {
    return !this.#inFlight.has(n) && !this.#texts.get(n) && !this.#failed.has(n);
  }

  /** Up to `size` pages not yet read: the urgent ones first, then the next in order. */
  #nextBatch(size: number): number[] {
    const batch: number[] = [];
    const add = (n: number) => {
      if (this.#wanted(n) && !batch.includes(n)) batch.push(n);
    };
    while (batch.length < size && this.#urgent.length > 0) add(this.#urgent.shift()!);
    while (batch.length < size && this.#cursor <= this.#texts.pageCount) add(this.#cursor++);
    return batch;
  }

  #pump(): void {
    if (!this.#started || this.#stopped) return;
    for (;;) {
      const waiting = this.#waiters.size > 0;
      if (!waiting) this.#size = this.#pacing.first;
      // A page asked for never waits behind full batches: it may go in one batch more.
      const limit = waiting ? this.#pacing.inFlight + (this.#urgent.length > 0 ? 1 : 0) : 1;
      if (this.#batches >= limit) break;
      const size = waiting ? this.#size : this.#pacing.background;
      const batch = this.#nextBatch(size);
      if (batch.length === 0) break;
      if (waiting) this.#size = Math.min(this.#pacing.largest, this.#size * 2);
      this.#send(batch);
    }
    if (this.#batches === 0) this.#finish();
  }

  #send(batch: readonly number[]): void {
    this.#batches += 1;
    for (const n of batch) this.#inFlight.add(n);
    const settle = (outcome: (n: number, k: number) => void) => {
      this.#batches -= 1;
      for (const n of batch) this.#inFlight.delete(n);
      if (this.#stopped) return;
      batch.forEach(outcome);
      // Without room for a page the pass cannot keep anything more; later pages come from elsewhere.
      if (this.#full) this.stop();
      else this.#pump();
    };
    this.#load(batch).then(
      (texts) =>
        settle((n, k) => {
          const text = texts[k];
          if (text instanceof Error || text === undefined) this.#failedPage(n, text ?? new Error("No text came back."));
          else this.#stored(n, text);
        }),
      (error: unknown) => settle((n) => this.#failedPage(n, error)),
    );
  }

  #stored(n: number, text: PageText): void {
    const waiters = this.#waiters.get(n) ?? [];
    this.#waiters.delete(n);
    for (const waiter of waiters) waiter.resolve(text);
    if (!this.#full && !this.#texts.put(n, text)) this.#full = true;
  }

  #failedPage(n: number, error: unknown): void {
    const failure = new Error(`The text of page ${n} could not be read.`, { cause: error });
    this.#failed.set(n, failure);
    const waiters = this.#waiters.get(n) ?? [];
    this.#waiters.delete(n);
    for (const waiter of waiters) waiter.reject(error);
  }
}

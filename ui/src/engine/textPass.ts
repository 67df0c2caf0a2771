// One pass over a document's pages that extracts each page's text once into its DocumentTexts.
// Pages are asked for in batches, one round trip to a worker for many pages. A pass reads through
// one or more lanes (the document's own worker, and helper workers that join later and only read
// text); each lane takes the next pages as soon as it has room, so a lane that is busy with other
// work (drawing) reads fewer pages instead of holding back the others. While someone waits for a
// page the batches grow and each lane has several in flight, so the first pages come back soon and
// the rest at full speed; while nobody waits, the document's own worker has one small batch at a
// time, which leaves it free for drawing, and the helpers go on at full speed. Pages asked for
// while the pass runs jump the queue.
import type { DocumentTexts } from "./textStore";
import type { PageText } from "./types";

export interface TextPassPacing {
  /** Pages in one batch while nobody waits. */
  readonly background: number;
  /** Pages in a lane's first batch once someone waits; each later batch doubles up to `largest`. */
  readonly first: number;
  readonly largest: number;
  /** Batches in flight per lane while someone waits, and always in a helper's lane. */
  readonly inFlight: number;
}

export const TEXT_PASS_PACING: TextPassPacing = { background: 8, first: 4, largest: 64, inFlight: 2 };

/** The texts of the given pages, in their order; a page that could not be read gives its error. */
export type PageTextLoader = (pages: readonly number[]) => Promise<readonly (PageText | Error)[]>;

interface Waiter {
  resolve(text: PageText): void;
  reject(error: unknown): void;
}

interface Lane {
  readonly load: PageTextLoader;
  /**
   * A helper's lane, added later: it only reads text, so it never slows down for drawing, and when
   * one of its batches fails, it leaves and its pages go to the others.
   */
  readonly helper: boolean;
  batches: number;
  size: number;
  gone: boolean;
}

export class TextPassStoppedError extends Error {
  override name = "TextPassStoppedError";
  constructor() {
    super("The text pass was stopped.");
  }
}

export class TextPass {
  readonly #texts: DocumentTexts;
  readonly #pacing: TextPassPacing;
  readonly #lanes: Lane[];
  readonly #waiters = new Map<number, Waiter[]>();
  readonly #inFlight = new Set<number>();
  readonly #failed = new Map<number, Error>();
  readonly #urgent: number[] = [];
  #full = false;
  #cursor = 1;
  #started = false;
  #stopped = false;
  #finish!: () => void;
  /** Settles when every page was tried, or when the pass stopped. */
  readonly done: Promise<void>;

  constructor(texts: DocumentTexts, load: PageTextLoader, pacing: TextPassPacing = TEXT_PASS_PACING) {
    this.#texts = texts;
    this.#pacing = pacing;
    this.#lanes = [{ load, helper: false, batches: 0, size: pacing.first, gone: false }];
    this.done = new Promise((resolve) => (this.#finish = resolve));
  }

  get stopped(): boolean {
    return this.#stopped;
  }

  start(): void {
    if (this.#started || this.#stopped) return;
    this.#started = true;
    this.#pump(false);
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
    this.#pump(false);
    return promise;
  }

  /**
   * Another reader of the same pages (a worker that only reads text), which takes batches from now
   * on. When one of its batches fails, it takes no more and the pages of that batch are read by the
   * others.
   */
  addLane(load: PageTextLoader): void {
    if (this.#stopped) return;
    this.#lanes.push({ load, helper: true, batches: 0, size: this.#pacing.first, gone: false });
    this.#pump(false);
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

  /**
   * Fills every lane that has room. `answered` says a batch just answered someone who waited: the
   * search that waited asks for its next page only after this turn, and meanwhile the lanes keep
   * the pace of someone waiting instead of falling back to the background pace for one batch.
   */
  #pump(answered: boolean): void {
    if (!this.#started || this.#stopped) return;
    const waiting = answered || this.#waiters.size > 0;
    for (let more = true; more; ) {
      more = false;
      for (const lane of this.#lanes) {
        if (lane.gone) continue;
        const hurry = waiting || lane.helper;
        if (!waiting) lane.size = this.#pacing.first;
        // A page asked for never waits behind full batches: it may go in one batch more.
        const limit = hurry ? this.#pacing.inFlight + (this.#urgent.length > 0 ? 1 : 0) : 1;
        if (lane.batches >= limit) continue;
        // While nobody waits a helper keeps background-sized batches: this thread turns a whole
        // batch's items into text in one go, and large batches would hold up scrolling meanwhile.
        const batch = this.#nextBatch(waiting ? lane.size : this.#pacing.background);
        if (batch.length === 0) break;
        if (waiting) lane.size = Math.min(this.#pacing.largest, lane.size * 2);
        this.#send(lane, batch);
        more = true;
      }
    }
    if (this.#lanes.every((lane) => lane.batches === 0)) this.#finish();
  }

  #send(lane: Lane, batch: readonly number[]): void {
    lane.batches += 1;
    for (const n of batch) this.#inFlight.add(n);
    const settle = (outcome: (n: number, k: number) => void) => {
      lane.batches -= 1;
      for (const n of batch) this.#inFlight.delete(n);
      if (this.#stopped) return;
      const answered = batch.some((n) => this.#waiters.has(n));
      batch.forEach(outcome);
      // Without room for a page the pass cannot keep anything more; later pages come from elsewhere.
      if (this.#full) this.stop();
      else this.#pump(answered);
    };
    lane.load(batch).then(
      (texts) =>
        settle((n, k) => {
          const text = texts[k];
          if (text instanceof Error || text === undefined) this.#failedPage(n, text ?? new Error("No text came back."));
          else this.#stored(n, text);
        }),
      (error: unknown) => {
        if (lane.helper && !this.#stopped) {
          lane.gone = true;
          this.#urgent.unshift(...batch);
          settle(() => undefined);
        } else {
          settle((n) => this.#failedPage(n, error));
        }
      },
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

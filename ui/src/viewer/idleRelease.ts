// Memory given back once reading pauses after many pages left the view. Every page scrolled past
// leaves its tile, canvas and text runs behind, and WebKit keeps much of that (garbage the script
// engine collects fully only rarely, caches of text and layout) until it is told to release
// memory: a long reading grew the web process by tens of MiB per pass over a long document.
import type { Timers } from "./tileTiming";

/** The web process extension's `releaseMemory()`: true when a release was scheduled. */
export type ReleaseMemory = () => boolean;

/** The extension's function when the page has it (the real program, on an engine that offers it). */
export function pageReleaseMemory(): ReleaseMemory | undefined {
  const candidate: unknown = (globalThis as { releaseMemory?: unknown }).releaseMemory;
  return typeof candidate === "function" ? (candidate as ReleaseMemory) : undefined;
}

/**
 * How long scrolling must have stopped. A release holds the page's thread for a tenth of a second
 * or more (it ends with a full garbage collection): a reader who has stopped this long is reading.
 */
export const IDLE_RELEASE_QUIET_MS = 1000;
/** Pages that left the view since the last release before another is worth its pause. */
export const IDLE_RELEASE_MIN_PAGES = 60;

const realTimers: Timers = {
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export class IdleRelease {
  #dropped = 0;
  #timer: unknown = null;

  constructor(
    private readonly release: ReleaseMemory,
    private readonly timers: Timers = realTimers,
  ) {}

  /** `count` pages left the view. */
  dropped(count: number): void {
    if (count <= 0) return;
    this.#dropped += count;
    if (this.#dropped >= IDLE_RELEASE_MIN_PAGES) this.#restart();
  }

  /** The reader scrolled: a release waits for the next pause. */
  active(): void {
    if (this.#timer !== null) this.#restart();
  }

  stop(): void {
    if (this.#timer !== null) this.timers.clearTimeout(this.#timer);
    this.#timer = null;
  }

  #restart(): void {
    this.stop();
    this.#timer = this.timers.setTimeout(() => {
      this.#timer = null;
      this.#dropped = 0;
      this.release();
    }, IDLE_RELEASE_QUIET_MS);
  }
}

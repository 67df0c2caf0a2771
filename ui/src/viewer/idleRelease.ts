// Memory given back once reading pauses after many pages left the view. Every page scrolled past
// leaves its tile, canvas and text runs behind, and WebKit keeps much of that (garbage the script
// engine collects fully only rarely, caches of text and layout) until it is told to release
// memory: a long reading grew the web process by tens of MiB per pass over a long document.
import { realTimer, WhenIdle, type IdleTimer } from "../engine/whenIdle";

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

export class IdleRelease {
  #dropped = 0;
  readonly #quiet: WhenIdle;

  constructor(release: ReleaseMemory, timer: IdleTimer = realTimer) {
    this.#quiet = new WhenIdle(
      () => {
        this.#dropped = 0;
        release();
      },
      IDLE_RELEASE_QUIET_MS,
      timer,
    );
  }

  /** `count` pages left the view. */
  dropped(count: number): void {
    if (count <= 0) return;
    this.#dropped += count;
    if (this.#dropped >= IDLE_RELEASE_MIN_PAGES) this.#quiet.touch();
  }

  /** The reader scrolled: a release that is due waits for the next pause. */
  active(): void {
    if (this.#dropped >= IDLE_RELEASE_MIN_PAGES) this.#quiet.touch();
  }

  stop(): void {
    this.#dropped = 0;
    this.#quiet.cancel();
  }
}

// Range buffers the engine's worker handed back after taking their bytes, kept for ranges of the
// same length: in this web process a fresh large array costs more than reading into it. The pool
// only pays while ranges are still being read, so it empties once every byte of the file has
// arrived (no range is asked again) and whenever reading pauses.
import { realTimer, WhenIdle, type IdleTimer } from "./whenIdle";

/** What a transport keeps at most for reuse. */
export const POOL_BYTES = 33554432;

/** After this long without a range read the kept buffers are let go. */
export const POOL_IDLE_MS = 5000;

/** The byte ranges of a file of `size` bytes received so far, merged. */
export class LoadedRanges {
  #ranges: ReadonlyArray<readonly [number, number]> = [];

  constructor(private readonly size: number) {}

  add(begin: number, end: number): void {
    const lo = Math.max(0, begin);
    const hi = Math.min(this.size, end);
    if (hi <= lo) return;
    const merged: [number, number][] = [];
    let current: [number, number] = [lo, hi];
    for (const [b, e] of this.#ranges) {
      if (e < current[0]) merged.push([b, e]);
      else if (b > current[1]) {
        merged.push(current);
        current = [b, e];
      } else current = [Math.min(b, current[0]), Math.max(e, current[1])];
    }
    merged.push(current);
    this.#ranges = merged;
  }

  get complete(): boolean {
    const first = this.#ranges[0];
    return this.size === 0 || (this.#ranges.length === 1 && first[0] === 0 && first[1] === this.size);
  }
}

export class RangeBufferPool {
  readonly #free = new Map<number, ArrayBuffer[]>();
  readonly #loaded: LoadedRanges;
  #bytes = 0;
  #retired = false;
  readonly #idle: WhenIdle;

  constructor(
    fileSize: number,
    private readonly limit = POOL_BYTES,
    timer: IdleTimer = realTimer,
  ) {
    this.#loaded = new LoadedRanges(fileSize);
    this.#idle = new WhenIdle(() => this.clear(), POOL_IDLE_MS, timer);
  }

  /** A kept buffer of exactly `length` bytes, if there is one; it leaves the pool. */
  take(length: number): Uint8Array | undefined {
    const kept = this.#free.get(length)?.pop();
    if (!kept) return undefined;
    this.#bytes -= length;
    return new Uint8Array(kept);
  }

  /** Keeps `buffer` for a later range unless that would pass the limit or no range is left to read. */
  give(buffer: ArrayBuffer): void {
    const length = buffer.byteLength;
    if (this.#retired || length === 0 || this.#bytes + length > this.limit) return;
    const list = this.#free.get(length);
    if (list) list.push(buffer);
    else this.#free.set(length, [buffer]);
    this.#bytes += length;
    this.#idle.touch();
  }

  /** Records that bytes [begin, end) of the file have arrived; the whole file retires the pool. */
  loaded(begin: number, end: number): void {
    this.#loaded.add(begin, end);
    if (this.#loaded.complete) this.retire();
    else if (this.#bytes > 0) this.#idle.touch();
  }

  get bytes(): number {
    return this.#bytes;
  }

  /** Lets go of every kept buffer; later ones may be kept again. */
  clear(): void {
    this.#free.clear();
    this.#bytes = 0;
    this.#idle.cancel();
  }

  /** Lets go of every kept buffer and keeps none from now on. */
  retire(): void {
    this.#retired = true;
    this.clear();
  }

}

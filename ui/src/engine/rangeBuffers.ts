// Range buffers the engine's worker handed back after taking their bytes, kept for ranges of the
// same length: in this web process a fresh large array costs more than reading into it.

/** What a transport keeps at most for reuse. */
export const POOL_BYTES = 33554432;

export class RangeBufferPool {
  readonly #free = new Map<number, ArrayBuffer[]>();
  #bytes = 0;

  constructor(private readonly limit = POOL_BYTES) {}

  /** A kept buffer of exactly `length` bytes, if there is one; it leaves the pool. */
  take(length: number): Uint8Array | undefined {
    const kept = this.#free.get(length)?.pop();
    if (!kept) return undefined;
    this.#bytes -= length;
    return new Uint8Array(kept);
  }

  /** Keeps `buffer` for a later range unless that would pass the limit. */
  give(buffer: ArrayBuffer): void {
    const length = buffer.byteLength;
    if (length === 0 || this.#bytes + length > this.limit) return;
    const list = this.#free.get(length);
    if (list) list.push(buffer);
    else this.#free.set(length, [buffer]);
    this.#bytes += length;
  }

  get bytes(): number {
    return this.#bytes;
  }

  clear(): void {
    this.#free.clear();
    this.#bytes = 0;
  }
}

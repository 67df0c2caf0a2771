// Shaped runs kept by what HarfBuzz saw: the font, the direction and the text window with the item
// inside it. Re-laying out a box while its text is typed reshapes only the runs that changed.

/** One run's HarfBuzz output, in font units, clusters counted from the run's start. */
export interface ShapedRunData {
  readonly gids: Uint32Array;
  readonly clusters: Uint32Array;
  readonly advances: Int32Array;
  readonly xOffsets: Int32Array;
  readonly yOffsets: Int32Array;
}

export class ShapeCache {
  readonly #entries = new Map<string, ShapedRunData>();
  constructor(readonly limit = 4096) {}

  get(key: string): ShapedRunData | undefined {
    const hit = this.#entries.get(key);
    if (hit) {
      // Most recently used last, so the oldest is dropped first.
      this.#entries.delete(key);
      this.#entries.set(key, hit);
    }
    return hit;
  }

  set(key: string, data: ShapedRunData): void {
    this.#entries.set(key, data);
    if (this.#entries.size > this.limit) this.#entries.delete(this.#entries.keys().next().value as string);
  }

  clear(): void {
    this.#entries.clear();
  }

  get size(): number {
    return this.#entries.size;
  }
}

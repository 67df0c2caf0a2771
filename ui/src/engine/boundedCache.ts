// A cache of promises that holds at most `capacity` entries, evicting the oldest inserted entry
// (insertion order, not use order). A promise that fails leaves the cache.
export class BoundedCache<K, V> {
  readonly #entries = new Map<K, Promise<V>>();
  constructor(readonly capacity: number) {}

  get size(): number {
    return this.#entries.size;
  }

  has(key: K): boolean {
    return this.#entries.has(key);
  }

  /** The cached promise for key, or the one `load` makes, stored until it fails. */
  get(key: K, load: () => Promise<V>): Promise<V> {
    const cached = this.#entries.get(key);
    if (cached) return cached;
    const promise = load();
    this.#entries.set(key, promise);
    if (this.#entries.size > this.capacity) {
      this.#entries.delete(this.#entries.keys().next().value as K);
    }
    promise.catch(() => {
      if (this.#entries.get(key) === promise) this.#entries.delete(key);
    });
    return promise;
  }

  clear(): void {
    this.#entries.clear();
  }
}

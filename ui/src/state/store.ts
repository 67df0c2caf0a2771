export type Listener<T> = (state: T) => void;

/**
 * An observable state holder. The state object is replaced, never mutated, so views can compare
 * snapshots by identity.
 */
export class Store<T extends object> {
  private state: T;
  private listeners: Listener<T>[] = [];

  constructor(initial: T) {
    this.state = initial;
  }

  get(): T {
    return this.state;
  }

  /** Merges `partial` into a copy of the state; a partial of only identical values changes nothing. */
  set(partial: Partial<T>): void {
    const current = this.state as Record<string, unknown>;
    const changes = partial as Record<string, unknown>;
    const changed = Object.keys(changes).some((key) => !Object.is(current[key], changes[key]));
    if (!changed) return;
    this.state = { ...this.state, ...partial };
    // A listener that unsubscribes (or subscribes another) while we notify must not disturb this round.
    for (const listener of [...this.listeners]) listener(this.state);
  }

  subscribe(listener: Listener<T>): () => void {
    this.listeners = [...this.listeners, listener];
    return () => {
      this.listeners = this.listeners.filter((l) => l !== listener);
    };
  }
}

// Runs an action once activity has paused for a while: caches that only pay while work goes on
// are let go when it stops.

export interface IdleTimer {
  set(callback: () => void, ms: number): unknown;
  clear(id: unknown): void;
}

export const realTimer: IdleTimer = {
  set: (callback, ms) => setTimeout(callback, ms),
  clear: (id) => clearTimeout(id as ReturnType<typeof setTimeout>),
};

export class WhenIdle {
  #busy = 0;
  #pending: unknown;

  /** A failed action (thrown or rejected) is tried again after the next pause. */
  constructor(
    private readonly action: () => void | Promise<void>,
    private readonly delayMs: number,
    private readonly timer: IdleTimer = realTimer,
  ) {}

  /** Work began: the action waits until every begun work has ended and the delay has passed. */
  begin(): void {
    this.#busy += 1;
    this.cancel();
  }

  end(): void {
    this.#busy = Math.max(0, this.#busy - 1);
    this.touch();
  }

  /** Work just happened: the delay starts again (unless some work is still going on). */
  touch(): void {
    this.cancel();
    if (this.#busy > 0) return;
    this.#pending = this.timer.set(() => {
      this.#pending = undefined;
      let outcome: void | Promise<void>;
      try {
        outcome = this.action();
      } catch {
        this.touch();
        return;
      }
      outcome?.catch(() => this.touch());
    }, this.delayMs);
  }

  /** Nothing runs until the next touch or end. */
  cancel(): void {
    if (this.#pending !== undefined) this.timer.clear(this.#pending);
    this.#pending = undefined;
  }
}

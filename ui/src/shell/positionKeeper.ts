// Reading positions on their way to the store: the latest one of each tab is kept, and written
// once scrolling has settled for a while, or at once when the tab closes or the window does.
import type { PositionInput } from "../host/types";

export const POSITION_SAVE_DELAY_MS = 600;

export class PositionKeeper {
  private readonly latestOf = new Map<string, PositionInput>();
  private readonly timers = new Map<string, ReturnType<typeof setTimeout>>();

  /**
   * @param write stores a position under a file's key; failures cost only that position.
   * @param keyOf the file key of a tab at the time of writing, undefined when it has none.
   */
  constructor(
    private readonly write: (key: string, position: PositionInput) => Promise<void>,
    private readonly keyOf: (id: string) => string | undefined,
    private readonly delayMs: number = POSITION_SAVE_DELAY_MS,
  ) {}

  /** The latest position reported for a tab, written or not. */
  latest(id: string): PositionInput | undefined {
    return this.latestOf.get(id);
  }

  report(id: string, position: PositionInput): void {
    this.latestOf.set(id, position);
    const pending = this.timers.get(id);
    if (pending !== undefined) clearTimeout(pending);
    this.timers.set(
      id,
      setTimeout(() => void this.flush(id), this.delayMs),
    );
  }

  /** Writes the tab's waiting position now, if one waits. */
  flush(id: string): Promise<void> {
    const pending = this.timers.get(id);
    if (pending === undefined) return Promise.resolve();
    clearTimeout(pending);
    this.timers.delete(id);
    const position = this.latestOf.get(id);
    const key = this.keyOf(id);
    if (!position || key === undefined) return Promise.resolve();
    return this.write(key, position).then(
      () => {},
      () => {},
    );
  }

  /** Writes every waiting position; the window is about to close. */
  async flushAll(): Promise<void> {
    await Promise.all([...this.timers.keys()].map((id) => this.flush(id)));
  }

  /** Writes the tab's waiting position and forgets the tab. */
  close(id: string): void {
    void this.flush(id);
    this.latestOf.delete(id);
  }
}

// When a page tile renders: its render scale follows the layout after a pause once it has a
// picture, and a tile that is only prefetched waits a little before it starts.
import { PREFETCH_RENDER_DELAY_MS, ZOOM_RERENDER_DELAY_MS } from "./constants";

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realTimers: Timers = {
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * The scale a tile renders at. A tile with a picture keeps rendering at its old scale (the bitmap
 * stretched by CSS) until the layout's scale has stayed put for the re-render delay.
 */
export class RenderScaleFollower {
  private timer: unknown = null;
  private rendered = false;

  constructor(
    private scale: number,
    private readonly onChange: (scale: number) => void,
    private readonly timers: Timers = realTimers,
  ) {}

  get current(): number {
    return this.scale;
  }

  markRendered(): void {
    this.rendered = true;
  }

  follow(cssScale: number): void {
    this.stop();
    if (cssScale === this.scale) return;
    if (!this.rendered) {
      this.apply(cssScale);
      return;
    }
    this.timer = this.timers.setTimeout(() => {
      this.timer = null;
      this.apply(cssScale);
    }, ZOOM_RERENDER_DELAY_MS);
  }

  stop(): void {
    if (this.timer !== null) this.timers.clearTimeout(this.timer);
    this.timer = null;
  }

  private apply(scale: number): void {
    this.scale = scale;
    this.onChange(scale);
  }
}

export type Cancel = () => void;

/** Starts a tile's render at once when visible, after the prefetch delay otherwise. */
export class RenderStarter {
  private timer: unknown = null;
  private cancelRunning: Cancel | null = null;
  private job: (() => Cancel) | null = null;

  constructor(private readonly timers: Timers = realTimers) {}

  /** New inputs: cancels whatever was waiting or running and schedules the new render. */
  schedule(job: () => Cancel, visible: boolean): void {
    this.cancel();
    this.job = job;
    if (visible) this.start();
    else this.timer = this.timers.setTimeout(() => this.start(), PREFETCH_RENDER_DELAY_MS);
  }

  /** The tile came into view: a waiting render starts now. */
  becameVisible(): void {
    if (this.timer !== null) this.start();
  }

  get waiting(): boolean {
    return this.timer !== null;
  }

  cancel(): void {
    if (this.timer !== null) this.timers.clearTimeout(this.timer);
    this.timer = null;
    this.cancelRunning?.();
    this.cancelRunning = null;
    this.job = null;
  }

  private start(): void {
    if (this.timer !== null) this.timers.clearTimeout(this.timer);
    this.timer = null;
    const job = this.job;
    if (job) this.cancelRunning = job();
  }
}

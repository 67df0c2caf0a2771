// Page pictures for the sidebar, by look key: a least-recently-used map of image URLs fed by a
// small render queue that serves the newest request first and runs at most two renders at once.

export const THUMBNAIL_CAPACITY = 1500;
export const THUMBNAIL_CONCURRENCY = 2;
export const THUMBNAIL_PUMP_DELAY_MS = 120;
export const THUMBNAIL_QUALITY = 0.82;

export interface ThumbnailRender {
  readonly promise: Promise<void>;
  cancel(): void;
}

/** Draws a page into the canvas it is given. */
export type ThumbnailRenderer = (canvas: HTMLCanvasElement) => ThumbnailRender;

export interface ThumbnailRequest {
  readonly promise: Promise<string>;
  cancel(): void;
}

/** The platform facilities the cache uses; replaced in tests. */
export interface ThumbnailPlatform {
  createCanvas(): HTMLCanvasElement;
  /** Encodes as WebP; null when the canvas yields no image. */
  encode(canvas: HTMLCanvasElement, quality: number): Promise<Blob | null>;
  createUrl(blob: Blob): string;
  releaseUrl(url: string): void;
}

export const browserThumbnailPlatform: ThumbnailPlatform = {
  createCanvas: () => document.createElement("canvas"),
  encode: (canvas, quality) =>
    new Promise((resolve) => canvas.toBlob((blob) => resolve(blob), "image/webp", quality)),
  createUrl: (blob) => URL.createObjectURL(blob),
  releaseUrl: (url) => URL.revokeObjectURL(url),
};

export class ThumbnailCancelledError extends Error {
  override name = "ThumbnailCancelledError";
  constructor() {
    super("cancelled");
  }
}

interface Pending {
  readonly key: string;
  readonly render: ThumbnailRenderer;
  readonly resolve: (url: string) => void;
  readonly reject: (error: unknown) => void;
  cancelled: boolean;
  settled: boolean;
  running?: ThumbnailRender;
}

export class ThumbnailCache {
  /** Insertion order is use order: the first key is the least recently used. */
  private readonly urls = new Map<string, string>();
  private waiting: Pending[] = [];
  private readonly running = new Set<Pending>();
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private closed = false;

  constructor(
    private readonly platform: ThumbnailPlatform = browserThumbnailPlatform,
    private readonly capacity = THUMBNAIL_CAPACITY,
  ) {}

  get size(): number {
    return this.urls.size;
  }

  /** The URL cached under key, marking it most recently used. */
  get(key: string): string | undefined {
    const url = this.urls.get(key);
    if (url !== undefined) {
      this.urls.delete(key);
      this.urls.set(key, url);
    }
    return url;
  }

  has(key: string): boolean {
    return this.urls.has(key);
  }

  request(key: string, render: ThumbnailRenderer): ThumbnailRequest {
    let resolve!: (url: string) => void;
    let reject!: (error: unknown) => void;
    const promise = new Promise<string>((res, rej) => {
      resolve = res;
      reject = rej;
    });
    // Callers that drop a cancelled request must not see an unhandled rejection.
    promise.catch(() => undefined);
    const pending: Pending = { key, render, resolve, reject, cancelled: false, settled: false };
    if (this.closed) {
      this.fail(pending, new ThumbnailCancelledError());
    } else {
      this.waiting.push(pending);
      const timer = setTimeout(() => {
        this.timers.delete(timer);
        this.pump();
      }, THUMBNAIL_PUMP_DELAY_MS);
      this.timers.add(timer);
    }
    return { promise, cancel: () => this.cancel(pending) };
  }

  /** Closes the cache: waiting and running requests are cancelled and every URL is released. */
  clear(): void {
    this.closed = true;
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    const waiting = this.waiting;
    this.waiting = [];
    for (const pending of waiting) this.cancel(pending);
    for (const pending of [...this.running]) this.cancel(pending);
    for (const url of this.urls.values()) this.platform.releaseUrl(url);
    this.urls.clear();
  }

  private cancel(pending: Pending): void {
    if (pending.cancelled || pending.settled) return;
    pending.cancelled = true;
    if (pending.running) {
      pending.running.cancel();
    } else {
      this.waiting = this.waiting.filter((p) => p !== pending);
      this.fail(pending, new ThumbnailCancelledError());
    }
  }

  private pump(): void {
    while (!this.closed && this.running.size < THUMBNAIL_CONCURRENCY) {
      const pending = this.waiting.pop();
      if (!pending) return;
      if (pending.cancelled) continue;
      const cached = this.get(pending.key);
      if (cached !== undefined) {
        pending.settled = true;
        pending.resolve(cached);
        continue;
      }
      this.start(pending);
    }
  }

  private start(pending: Pending): void {
    this.running.add(pending);
    void this.renderInto(pending)
      .then(
        (url) => {
          pending.settled = true;
          pending.resolve(url);
        },
        (error: unknown) => this.fail(pending, error),
      )
      .finally(() => {
        this.running.delete(pending);
        this.pump();
      });
  }

  private async renderInto(pending: Pending): Promise<string> {
    const canvas = this.platform.createCanvas();
    try {
      return await this.renderWith(pending, canvas);
    } finally {
      canvas.width = 0;
      canvas.height = 0;
    }
  }

  private async renderWith(pending: Pending, canvas: HTMLCanvasElement): Promise<string> {
    let task: ThumbnailRender;
    try {
      task = pending.render(canvas);
      pending.running = task;
      await task.promise;
    } catch (error) {
      throw pending.cancelled ? new ThumbnailCancelledError() : error;
    }
    if (pending.cancelled || this.closed) throw new ThumbnailCancelledError();
    const blob = await this.platform.encode(canvas, THUMBNAIL_QUALITY);
    if (!blob) throw new Error("No thumbnail");
    const url = this.platform.createUrl(blob);
    if (pending.cancelled || this.closed) {
      this.platform.releaseUrl(url);
      throw new ThumbnailCancelledError();
    }
    this.store(pending.key, url);
    return url;
  }

  private store(key: string, url: string): void {
    const old = this.urls.get(key);
    if (old !== undefined) {
      this.urls.delete(key);
      if (old !== url) this.platform.releaseUrl(old);
    }
    this.urls.set(key, url);
    for (const [oldest, oldUrl] of this.urls) {
      if (this.urls.size <= this.capacity) break;
      this.urls.delete(oldest);
      this.platform.releaseUrl(oldUrl);
    }
  }

  private fail(pending: Pending, error: unknown): void {
    if (pending.settled) return;
    pending.settled = true;
    pending.reject(error);
  }
}

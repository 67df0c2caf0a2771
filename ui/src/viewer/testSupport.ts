// Test doubles for the view model: a scroll surface that clamps like a browser and manual frames.
import type { FrameScheduler, ScrollSurface, ViewPage } from "./viewModel";
import type { Size } from "./zoom";

export class FakeSurface implements ScrollSurface {
  scrollLeft = 0;
  scrollTop = 0;
  contentWidth = 0;
  contentHeight = 0;
  constructor(
    public width: number,
    public height: number,
  ) {}
  setContentSize(width: number, height: number): void {
    this.contentWidth = width;
    this.contentHeight = height;
    this.scrollTo(this.scrollLeft, this.scrollTop);
  }
  scrollTo(left: number, top: number): void {
    this.scrollLeft = Math.max(0, Math.min(left, this.contentWidth - this.width));
    this.scrollTop = Math.max(0, Math.min(top, this.contentHeight - this.height));
  }
}

export class ManualFrames implements FrameScheduler {
  private queue = new Map<number, () => void>();
  private next = 1;
  request(callback: () => void): number {
    const id = this.next++;
    this.queue.set(id, callback);
    return id;
  }
  cancel(handle: number): void {
    this.queue.delete(handle);
  }
  get pending(): number {
    return this.queue.size;
  }
  run(): void {
    const callbacks = [...this.queue.values()];
    this.queue.clear();
    for (const callback of callbacks) callback();
  }
}

export function pagesOf(sizes: readonly Size[], ids?: readonly string[]): ViewPage<null>[] {
  return sizes.map((size, i) => {
    const id = ids?.[i] ?? `p${i + 1}`;
    return { id, key: `${id}:0`, size, entry: null };
  });
}

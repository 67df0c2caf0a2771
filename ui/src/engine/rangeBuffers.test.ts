import { afterEach, describe, expect, it, vi } from "vitest";
import { LoadedRanges, POOL_IDLE_MS, RangeBufferPool } from "./rangeBuffers";

const FILE = 1000;

describe("RangeBufferPool", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("answers kept buffers of the exact length asked, each once", () => {
    const pool = new RangeBufferPool(FILE, 1000);
    const a = new ArrayBuffer(100);
    const b = new ArrayBuffer(200);
    pool.give(a);
    pool.give(b);
    expect(pool.take(150)).toBeUndefined();
    expect(pool.take(200)?.buffer).toBe(b);
    expect(pool.take(200)).toBeUndefined();
    expect(pool.take(100)?.buffer).toBe(a);
    expect(pool.bytes).toBe(0);
  });

  it("keeps no more than its limit and nothing empty", () => {
    const pool = new RangeBufferPool(FILE, 250);
    for (const length of [100, 100, 100, 0, 50]) pool.give(new ArrayBuffer(length));
    // 100 + 100 kept; the third 100 would pass 250; 0 is never kept; 50 fits.
    expect(pool.bytes).toBe(250);
    expect([pool.take(100), pool.take(100), pool.take(100)].map((x) => x?.length)).toEqual([100, 100, undefined]);
    pool.clear();
    expect(pool.take(50)).toBeUndefined();
    expect(pool.bytes).toBe(0);
  });

  it("lets go of everything once the whole file has arrived, and keeps nothing after", () => {
    const pool = new RangeBufferPool(FILE, 1000);
    pool.loaded(0, 250);
    pool.loaded(500, 750);
    pool.give(new ArrayBuffer(250));
    pool.loaded(750, 1000);
    expect(pool.bytes).toBe(250); // 250..500 still missing
    pool.loaded(250, 500);
    expect(pool.bytes).toBe(0);
    pool.give(new ArrayBuffer(250)); // the last range's buffer, handed back after the end
    expect(pool.bytes).toBe(0);
    expect(pool.take(250)).toBeUndefined();
  });

  it("lets go of its buffers when no range is read for a while, and keeps new ones again", () => {
    vi.useFakeTimers();
    const pool = new RangeBufferPool(FILE, 1000);
    pool.give(new ArrayBuffer(100));
    vi.advanceTimersByTime(POOL_IDLE_MS);
    expect(pool.bytes).toBe(0);
    pool.give(new ArrayBuffer(100));
    vi.advanceTimersByTime(POOL_IDLE_MS - 1);
    pool.loaded(0, 100); // a range arriving counts as reading
    vi.advanceTimersByTime(POOL_IDLE_MS - 1);
    expect(pool.bytes).toBe(100);
    vi.advanceTimersByTime(1);
    expect(pool.bytes).toBe(0);
    pool.give(new ArrayBuffer(100));
    expect(pool.bytes).toBe(100);
  });

  it("keeps nothing after retiring, as when the document closes", () => {
    const pool = new RangeBufferPool(FILE, 1000);
    pool.give(new ArrayBuffer(100));
    pool.retire();
    pool.give(new ArrayBuffer(100));
    expect(pool.bytes).toBe(0);
  });
});

describe("LoadedRanges", () => {
  it.each([
    { name: "nothing yet", size: 1000, ranges: [], complete: false },
    { name: "an empty file", size: 0, ranges: [], complete: true },
    { name: "in order", size: 1000, ranges: [[0, 400], [400, 800], [800, 1000]], complete: true },
    { name: "out of order", size: 1000, ranges: [[800, 1000], [0, 400], [400, 800]], complete: true },
    { name: "a gap in the middle", size: 1000, ranges: [[0, 400], [401, 1000]], complete: false },
    { name: "the first byte missing", size: 1000, ranges: [[1, 1000]], complete: false },
    { name: "the last byte missing", size: 1000, ranges: [[0, 999]], complete: false },
    { name: "overlapping and repeated", size: 1000, ranges: [[0, 600], [300, 700], [0, 600], [650, 1000]], complete: true },
    { name: "a range past the end", size: 1000, ranges: [[0, 500], [500, 4000]], complete: true },
    { name: "a gap bridged last", size: 1000, ranges: [[0, 100], [900, 1000], [500, 600], [100, 500], [600, 900]], complete: true },
  ])("$name", ({ size, ranges, complete }) => {
    const loaded = new LoadedRanges(size);
    for (const [begin, end] of ranges) loaded.add(begin, end);
    expect(loaded.complete).toBe(complete);
  });
});

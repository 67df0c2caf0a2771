import { describe, expect, it } from "vitest";
import { RangeBufferPool } from "./rangeBuffers";

describe("RangeBufferPool", () => {
  it("answers kept buffers of the exact length asked, each once", () => {
    const pool = new RangeBufferPool(1000);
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
    const pool = new RangeBufferPool(250);
    for (const length of [100, 100, 100, 0, 50]) pool.give(new ArrayBuffer(length));
    // 100 + 100 kept; the third 100 would pass 250; 0 is never kept; 50 fits.
    expect(pool.bytes).toBe(250);
    expect([pool.take(100), pool.take(100), pool.take(100)].map((x) => x?.length)).toEqual([100, 100, undefined]);
    pool.clear();
    expect(pool.take(50)).toBeUndefined();
    expect(pool.bytes).toBe(0);
  });
});

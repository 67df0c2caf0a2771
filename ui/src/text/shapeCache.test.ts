import { describe, expect, it } from "vitest";
import { ShapeCache, type ShapedRunData } from "./shapeCache";

const run = (gid: number): ShapedRunData => ({
  gids: Uint32Array.of(gid),
  clusters: Uint32Array.of(0),
  advances: Int32Array.of(500),
  xOffsets: Int32Array.of(0),
  yOffsets: Int32Array.of(0),
});

describe("the shaped-run cache", () => {
  it("drops the least recently used run first once full", () => {
    const cache = new ShapeCache(2);
    cache.set("a", run(1));
    cache.set("b", run(2));
    expect(cache.get("a")?.gids[0]).toBe(1);
    cache.set("c", run(3));
    expect([cache.get("a")?.gids[0], cache.get("b"), cache.get("c")?.gids[0]]).toEqual([1, undefined, 3]);
    expect(cache.size).toBe(2);
  });
});

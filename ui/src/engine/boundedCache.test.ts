import { expect, test } from "vitest";
import { BoundedCache } from "./boundedCache";

test("the oldest inserted entry leaves first, whatever was used since", async () => {
  const cache = new BoundedCache<number, number>(2000);
  for (let page = 1; page <= 2000; page++) await cache.get(page, async () => page);
  await cache.get(1, async () => -1); // a use does not refresh page 1
  expect(cache.has(1)).toBe(true);
  await cache.get(2001, async () => 2001);
  expect(cache.size).toBe(2000);
  expect(cache.has(1)).toBe(false);
  expect(cache.has(2)).toBe(true);
  expect(await cache.get(1, async () => 42)).toBe(42);
  expect(cache.has(2)).toBe(false);
});

test("a failed load leaves the cache so the next call tries again", async () => {
  const cache = new BoundedCache<string, string>(3);
  await expect(cache.get("a", () => Promise.reject(new Error("boom")))).rejects.toThrow("boom");
  expect(cache.has("a")).toBe(false);
  expect(await cache.get("a", async () => "ok")).toBe("ok");
});

import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import {
  ThumbnailCache,
  type ThumbnailPlatform,
  type ThumbnailRender,
  type ThumbnailRenderer,
} from "./thumbnailCache";

interface FakeCanvas {
  width: number;
  height: number;
  label?: string;
}

/** A platform whose canvases, encodings and URLs are plain records the test can inspect. */
function fakePlatform(options: { encodeNull?: boolean } = {}) {
  const canvases: FakeCanvas[] = [];
  const released: string[] = [];
  let urls = 0;
  const platform: ThumbnailPlatform = {
    createCanvas: () => {
      const canvas: FakeCanvas = { width: 300, height: 150 };
      canvases.push(canvas);
      return canvas as unknown as HTMLCanvasElement;
    },
    encode: async (canvas, quality) =>
      options.encodeNull
        ? null
        : new Blob([`${(canvas as unknown as FakeCanvas).label}@${quality}`], { type: "image/webp" }),
    createUrl: () => `blob:${++urls}`,
    releaseUrl: (url) => released.push(url),
  };
  return { platform, canvases, released };
}

/** Renders that the test finishes or fails by hand, in any order. */
function manualRenders() {
  const started: string[] = [];
  const cancelled: string[] = [];
  const control = new Map<string, { finish: () => void; fail: (e: unknown) => void }>();
  const renderer =
    (label: string): ThumbnailRenderer =>
    (canvas) => {
      started.push(label);
      let finish!: () => void;
      let fail!: (e: unknown) => void;
      const promise = new Promise<void>((resolve, reject) => {
        finish = () => {
          (canvas as unknown as FakeCanvas).label = label;
          resolve();
        };
        fail = reject;
      });
      control.set(label, { finish, fail });
      const task: ThumbnailRender = {
        promise,
        cancel: () => {
          cancelled.push(label);
          fail(new Error("Rendering cancelled."));
        },
      };
      return task;
    };
  const finish = (label: string) => control.get(label)!.finish();
  const fail = (label: string, error: unknown) => control.get(label)!.fail(error);
  return { renderer, started, cancelled, finish, fail };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("ThumbnailCache queue", () => {
  test("waits 120 ms, renders newest first, two at a time", async () => {
    const { platform } = fakePlatform();
    const cache = new ThumbnailCache(platform);
    const r = manualRenders();
    const requests = ["a", "b", "c", "d"].map((k) => cache.request(k, r.renderer(k)));
    await vi.advanceTimersByTimeAsync(119);
    expect(r.started).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.started).toEqual(["d", "c"]);
    cache.request("e", r.renderer("e"));
    r.finish("c");
    await settle();
    // The newest waiting request takes the free slot as soon as a render ends.
    expect(r.started).toEqual(["d", "c", "e"]);
    await expect(requests[2].promise).resolves.toBe("blob:1");
    r.finish("d");
    await settle();
    expect(r.started).toEqual(["d", "c", "e", "b"]);
    r.finish("e");
    await settle();
    expect(r.started).toEqual(["d", "c", "e", "b", "a"]);
  });

  test("a request for a cached key resolves with its URL without rendering", async () => {
    const { platform } = fakePlatform();
    const cache = new ThumbnailCache(platform);
    const r = manualRenders();
    const first = cache.request("k", r.renderer("first"));
    await vi.advanceTimersByTimeAsync(120);
    r.finish("first");
    const url = await first.promise;
    const second = cache.request("k", r.renderer("second"));
    await vi.advanceTimersByTimeAsync(120);
    await expect(second.promise).resolves.toBe(url);
    expect(r.started).toEqual(["first"]);
  });

  test("the finished canvas is encoded as WebP at 0.82 and its pixels released", async () => {
    const { platform, canvases } = fakePlatform();
    const encode = vi.spyOn(platform, "encode");
    const cache = new ThumbnailCache(platform);
    const r = manualRenders();
    const request = cache.request("k", r.renderer("k"));
    await vi.advanceTimersByTimeAsync(120);
    r.finish("k");
    await request.promise;
    expect(encode).toHaveBeenCalledWith(canvases[0], 0.82);
    expect(canvases[0]).toMatchObject({ width: 0, height: 0 });
  });
});

describe("ThumbnailCache failures and cancelling", () => {
  test("cancelling a waiting request rejects it and it never renders", async () => {
    const { platform } = fakePlatform();
    const cache = new ThumbnailCache(platform);
    const r = manualRenders();
    const request = cache.request("k", r.renderer("k"));
    request.cancel();
    await expect(request.promise).rejects.toThrow("cancelled");
    await vi.advanceTimersByTimeAsync(200);
    expect(r.started).toEqual([]);
  });

  test("cancelling a running render cancels it, stores nothing and frees the slot", async () => {
    const { platform, canvases } = fakePlatform();
    const cache = new ThumbnailCache(platform);
    const r = manualRenders();
    cache.request("a", r.renderer("a"));
    const b = cache.request("b", r.renderer("b"));
    const c = cache.request("c", r.renderer("c"));
    await vi.advanceTimersByTimeAsync(120);
    expect(r.started).toEqual(["c", "b"]);
    c.cancel();
    await expect(c.promise).rejects.toThrow("cancelled");
    expect(r.cancelled).toEqual(["c"]);
    expect(cache.has("c")).toBe(false);
    expect(canvases[0]).toMatchObject({ width: 0, height: 0 });
    await settle();
    expect(r.started).toEqual(["c", "b", "a"]);
    r.finish("b");
    await expect(b.promise).resolves.toMatch(/^blob:/);
  });

  type Renders = ReturnType<typeof manualRenders>;
  test.each([
    ["a render failure passes through", {}, (r: Renders) => r.fail("k", new Error("broke")), "broke"],
    ["an empty encoding", { encodeNull: true }, (r: Renders) => r.finish("k"), "No thumbnail"],
  ])("%s", async (_name, platformOptions, end, message) => {
    const { platform, canvases } = fakePlatform(platformOptions);
    const cache = new ThumbnailCache(platform);
    const r = manualRenders();
    const request = cache.request("k", r.renderer("k"));
    await vi.advanceTimersByTimeAsync(120);
    end(r);
    await expect(request.promise).rejects.toThrow(message);
    expect(cache.size).toBe(0);
    expect(canvases[0]).toMatchObject({ width: 0, height: 0 });
  });

  test("clear cancels waiting and running requests, releases every URL, refuses new ones", async () => {
    const { platform, released } = fakePlatform();
    const cache = new ThumbnailCache(platform);
    const r = manualRenders();
    const done = cache.request("done", r.renderer("done"));
    await vi.advanceTimersByTimeAsync(120);
    r.finish("done");
    const url = await done.promise;
    const running = cache.request("running", r.renderer("running"));
    const waitingA = cache.request("x", r.renderer("x"));
    await vi.advanceTimersByTimeAsync(120);
    const waitingB = cache.request("y", r.renderer("y"));
    cache.clear();
    await expect(running.promise).rejects.toThrow("cancelled");
    await expect(waitingB.promise).rejects.toThrow("cancelled");
    expect(released).toEqual([url]);
    expect(cache.size).toBe(0);
    // "x" had started in the free slot before clear; either way it must not land in the cache.
    await waitingA.promise.catch(() => undefined);
    expect(cache.has("x")).toBe(false);
    const late = cache.request("z", r.renderer("z"));
    await expect(late.promise).rejects.toThrow("cancelled");
    await vi.advanceTimersByTimeAsync(200);
    expect(r.started).not.toContain("z");
  });

  test("a render that completes after clear is dropped and no URL is made", async () => {
    const { platform } = fakePlatform();
    const createUrl = vi.spyOn(platform, "createUrl");
    const cache = new ThumbnailCache(platform);
    let finish!: () => void;
    // A render that ignores cancelling and completes anyway.
    const request = cache.request("k", () => ({
      promise: new Promise<void>((resolve) => (finish = resolve)),
      cancel: () => {},
    }));
    await vi.advanceTimersByTimeAsync(120);
    cache.clear();
    finish();
    await expect(request.promise).rejects.toThrow("cancelled");
    expect(cache.size).toBe(0);
    expect(createUrl).not.toHaveBeenCalled();
  });
});

describe("ThumbnailCache map", () => {
  async function fill(cache: ThumbnailCache, keys: string[]): Promise<Record<string, string>> {
    const r = manualRenders();
    const urls: Record<string, string> = {};
    for (const key of keys) {
      const request = cache.request(key, r.renderer(key));
      await vi.advanceTimersByTimeAsync(120);
      r.finish(key);
      urls[key] = await request.promise;
    }
    return urls;
  }

  test("evicts the least recently used entry beyond capacity and releases its URL", async () => {
    const { platform, released } = fakePlatform();
    const cache = new ThumbnailCache(platform, 3);
    const urls = await fill(cache, ["a", "b", "c"]);
    expect(cache.get("a")).toBe(urls.a);
    const more = await fill(cache, ["d"]);
    expect(cache.has("b")).toBe(false);
    expect(released).toEqual([urls.b]);
    expect([cache.get("a"), cache.get("c"), cache.get("d")]).toEqual([urls.a, urls.c, more.d]);
  });

  test("holds 1500 entries by default", async () => {
    const { platform, released } = fakePlatform();
    const cache = new ThumbnailCache(platform);
    await fill(cache, Array.from({ length: 1501 }, (_, i) => `k${i}`));
    expect(cache.size).toBe(1500);
    expect(cache.has("k0")).toBe(false);
    expect(released).toHaveLength(1);
  });
});

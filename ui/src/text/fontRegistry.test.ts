import { readFile } from "node:fs/promises";
import { describe, expect, it } from "vitest";
import { FontLoader, FontRegistry } from "./fontRegistry";
import type { FontId } from "./fonts";
import { importHarfBuzz } from "./harfbuzz";
import { fetchedTextAssets, type TextAssets } from "./textAssets";
import { fontPath } from "./testing/nodeFonts";

/** Disk assets that count reads and fail the first `failures` reads of each font. */
function countingAssets(failures = 0): TextAssets & { reads: FontId[] } {
  const reads: FontId[] = [];
  const failed = new Map<FontId, number>();
  return {
    reads,
    font: async (id) => {
      reads.push(id);
      const n = failed.get(id) ?? 0;
      if (n < failures) {
        failed.set(id, n + 1);
        throw new Error(`text/${id}: 503`);
      }
      return new Uint8Array(await readFile(fontPath(id)));
    },
    subsetWasm: async () => new Uint8Array(),
  };
}

describe("font loader", () => {
  it("fails before the assets are configured", async () => {
    const loader = new FontLoader();
    await expect(loader.load(["NotoSans"])).rejects.toThrow("Text assets are not configured");
    expect(() => loader.assets()).toThrow("Text assets are not configured");
  });

  it("shares one read between concurrent requests and reports each completed request", async () => {
    const loader = new FontLoader();
    const assets = countingAssets();
    loader.configure(assets);
    let heard = 0;
    loader.subscribe(() => heard++);
    expect(loader.ready(["NotoSans"])).toBeUndefined();
    const [a, b] = await Promise.all([loader.load(["NotoSans"]), loader.load(["NotoSans", "NotoSansCoptic"])]);
    expect(a).toBe(b);
    expect(assets.reads.sort()).toEqual(["NotoSans", "NotoSansCoptic"]);
    expect(heard).toBe(2);
    expect(loader.version).toBe(2);
    expect(loader.ready(["NotoSans", "NotoSansCoptic"])).toBe(a);
    expect(loader.ready(["NotoSans", "Amiri"])).toBeUndefined();
    await loader.load(["NotoSans"]);
    expect(assets.reads).toHaveLength(2);
  });

  it("forgets a failed load so that the next request tries again", async () => {
    const loader = new FontLoader();
    const assets = countingAssets(1);
    loader.configure(assets);
    let heard = 0;
    loader.subscribe(() => heard++);
    await expect(loader.load(["Caveat"])).rejects.toThrow("text/Caveat: 503");
    expect(heard).toBe(1);
    const registry = await loader.load(["Caveat"]);
    expect(registry.font("Caveat").unitsPerEm).toBeGreaterThan(0);
    expect(assets.reads).toEqual(["Caveat", "Caveat"]);
  });

  it("retries the shaping module after it failed to load", async () => {
    let attempts = 0;
    const loader = new FontLoader(async () => {
      if (++attempts === 1) throw new Error("module unavailable");
      return importHarfBuzz();
    });
    loader.configure(countingAssets());
    await expect(loader.load(["NotoSans"])).rejects.toThrow("module unavailable");
    await expect(loader.load(["NotoSans"])).resolves.toBeInstanceOf(FontRegistry);
  });

  it("names the missing font", async () => {
    const registry = new FontRegistry(await importHarfBuzz());
    expect(registry.hasFont("Amiri")).toBe(false);
    expect(() => registry.font("Amiri")).toThrow("Font Amiri is not loaded");
  });
});

describe("fetched text assets", () => {
  it("reads from the text folder and reports a failed read with its address and status", async () => {
    const asked: string[] = [];
    const fetcher = (async (url: string) => {
      asked.push(url);
      return url.endsWith(".wasm") ? new Response(new Uint8Array([0, 97, 115, 109])) : new Response("gone", { status: 404 });
    }) as unknown as typeof fetch;
    const assets = fetchedTextAssets("korvia://localhost/index.html", fetcher);
    await expect(assets.subsetWasm()).resolves.toEqual(new Uint8Array([0, 97, 115, 109]));
    await expect(assets.font("NotoSansArabic")).rejects.toThrow("korvia://localhost/text/NotoSansArabic-Regular.ttf: 404");
    expect(asked).toEqual(["korvia://localhost/text/hb-subset.wasm", "korvia://localhost/text/NotoSansArabic-Regular.ttf"]);
  });
});

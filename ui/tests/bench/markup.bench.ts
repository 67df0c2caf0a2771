// Markup: drawing a page that carries 1000 items (200 of them ink strokes of 100 points) against
// the same page without markup, in Chromium on the canvas path and in the vector overlay; and one
// markup edit on a 2000-page document carrying 5000 items.

import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "playwright-core";
import { createServer, type ViteDevServer } from "vite";
import { afterAll, beforeAll, it } from "vitest";
import { addItem, updateItems } from "../../src/markup/pageMarkup";
import { translateItem } from "../../src/markup/geometry";
import type { MarkupCarrier } from "../../src/markup/pageMarkup";
import { mixedItems } from "./markupItems";
import { median, report } from "./report";

const RUNS = Number(process.env.RUNS ?? 5);
const SCALE = 1.5;
const uiRoot = fileURLToPath(new URL("../..", import.meta.url));

let server: ViteDevServer;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  server = await createServer({ root: uiRoot, configFile: `${uiRoot}/vite.config.ts`, logLevel: "error", server: { port: 0, host: "127.0.0.1", hmr: false } });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === "string") throw new Error("The bench server did not start.");
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"],
  });
  page = await browser.newPage({ viewport: { width: 1000, height: 1300 } });
  await page.goto(`http://127.0.0.1:${address.port}/tests/bench/pages/markup-draw.html`);
  await page.waitForSelector("body[data-ready='true']", { state: "attached" });
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

it("draws a page with 1000 items", async () => {
  const pdf = readFileSync(fileURLToPath(new URL("../fixtures/markup.pdf", import.meta.url))).toString("base64");
  const result = await page.evaluate(
    async ({ pdf, runs, scale }) => {
      const bench = (window as unknown as { markupBench: { open(b: string): Promise<unknown>; canvasRun(d: unknown, i: unknown[], s: number): Promise<number>; overlayRun(i: unknown[], s: number): Promise<number>; mixedItems(n: number): unknown[] } }).markupBench;
      const doc = await bench.open(pdf);
      const items = bench.mixedItems(1000);
      // One untimed round warms the engine, the fonts and the code.
      await bench.canvasRun(doc, [], scale);
      await bench.canvasRun(doc, items, scale);
      await bench.overlayRun(items, scale);
      const plain: number[] = [];
      const marked: number[] = [];
      const overlay: number[] = [];
      for (let i = 0; i < runs; i++) {
        plain.push(await bench.canvasRun(doc, [], scale));
        marked.push(await bench.canvasRun(doc, items, scale));
        overlay.push(await bench.overlayRun(items, scale));
      }
      return { plain, marked, overlay };
    },
    { pdf, runs: RUNS, scale: SCALE },
  );
  const base = median(result.plain);
  report({ name: "page without markup (ms)", samples: result.plain });
  report({
    name: "page with 1000 items, canvas (ms)",
    samples: result.marked,
    beside: { "without markup": base },
    target: { compare: "<=", limit: base * 1.5, basis: "1.5 × without markup" },
  });
  report({
    name: "vector overlay of 1000 items (ms)",
    samples: result.overlay,
    beside: { "page without markup": base },
    target: { compare: "<=", limit: base * 0.5, basis: "1.5 × without markup, less the page" },
  });
});

it("edits one item of a 2000-page document carrying 5000 items", () => {
  const items = mixedItems(5000);
  const pages: MarkupCarrier[] = Array.from({ length: 2000 }, (_, i) => ({ id: `p${i}`, ...(i % 4 === 0 ? { markup: { items: items.slice((i / 4) * 10, (i / 4) * 10 + 10), removed: [] } } : {}) }));
  const samples: number[] = [];
  let list: readonly MarkupCarrier[] = pages;
  for (let run = 0; run < Math.max(RUNS, 20); run++) {
    const started = process.hrtime.bigint();
    list = updateItems(list, "p1000", new Set(["m2500"]), (item) => translateItem(item, 1, 0));
    list = addItem(list, "p1001", { ...items[0], id: `extra${run}` });
    samples.push(Number(process.hrtime.bigint() - started) / 1e6 / 2);
  }
  report({ name: "one markup edit, 2000 pages × 5000 items (ms)", samples, digits: 3, target: { compare: "<=", limit: 5 } });
});

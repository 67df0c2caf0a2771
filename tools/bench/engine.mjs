#!/usr/bin/env node
// Document engine figures in Chromium: open-to-first-page for a 1-page and a 2000-page file, bytes
// read before the first page, and text extraction speed. Medians over several runs.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../..", import.meta.url));
const ui = join(root, "ui");
const require = createRequire(join(ui, "package.json"));
const { createServer } = await import(require.resolve("vite"));
const { chromium } = require("playwright-core");

const RUNS = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const dir = mkdtempSync(join(tmpdir(), "korvia-bench-"));
const files = {};
for (const n of [1, 2000]) {
  const out = join(dir, `many-${n}.pdf`);
  execFileSync("node", [join(root, "tools/fixtures/generate.mjs"), "--many", String(n), out]);
  files[n] = readFileSync(out);
}

const server = await createServer({ root: ui, configFile: join(ui, "vite.config.ts"), logLevel: "error", server: { port: 0, host: "127.0.0.1", hmr: false } });
await server.listen();
const { port } = server.httpServer.address();
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium", args: ["--headless=new", "--no-sandbox", "--disable-gpu"] });
try {
  const page = await browser.newPage();
  for (const [n, body] of Object.entries(files)) {
    await page.route(`**/tests/fixtures/bench-${n}.pdf`, (route) => route.fulfill({ status: 200, body }));
  }
  await page.goto(`http://127.0.0.1:${port}/tests/browser/pages/engine-harness.html`);
  await page.waitForSelector("body[data-ready=true]", { state: "attached", timeout: 60_000 });

  for (const n of [1, 2000]) {
    const runs = [];
    for (let i = 0; i < RUNS; i++) {
      runs.push(
        await page.evaluate(async (name) => {
          const k = window.korvia;
          const bytes = await k.fixture(name);
          const source = k.recordingSource(bytes);
          const e = k.createDocumentEngine();
          const t0 = performance.now();
          await e.open(source);
          const opened = performance.now() - t0;
          const canvas = document.createElement("canvas");
          await e.renderPage(1, 1, canvas).promise;
          const ms = performance.now() - t0;
          const read = source.reads.reduce((sum, [s, end]) => sum + (end - s), 0);
          await e.close();
          return { ms, opened, read, size: bytes.length };
        }, `bench-${n}.pdf`),
      );
    }
    const read = median(runs.map((r) => r.read));
    console.log(
      `open to first page, ${n} page(s): ${median(runs.map((r) => r.ms)).toFixed(1)} ms ` +
        `(open ${median(runs.map((r) => r.opened)).toFixed(1)} ms); ` +
        `bytes read by then ${read} of ${runs[0].size}`,
    );
  }

  const rate = await page.evaluate(async () => {
    const k = window.korvia;
    const e = k.createDocumentEngine();
    await e.open(k.recordingSource(await k.fixture("bench-2000.pdf")));
    const t0 = performance.now();
    for (let p = 1; p <= e.pageCount; p++) await e.getTextContent(p);
    const pages = e.pageCount / ((performance.now() - t0) / 1000);
    await e.close();
    return pages;
  });
  console.log(`text extraction: ${rate.toFixed(0)} pages/s (2000 one-line pages, sequential)`);
} finally {
  await browser.close();
  await server.close();
}

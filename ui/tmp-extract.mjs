// scratch: print page texts of PDFs with the engine in Chromium
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
const ui = process.cwd();
const require = createRequire(join(ui, "package.json"));
const { createServer } = await import(require.resolve("vite"));
const { chromium } = require("playwright-core");
const server = await createServer({ root: ui, configFile: join(ui, "vite.config.ts"), logLevel: "error", server: { port: 0, host: "127.0.0.1", hmr: false } });
await server.listen();
const { port } = server.httpServer.address();
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless=new", "--no-sandbox", "--disable-gpu"] });
try {
  const page = await browser.newPage();
  const files = process.argv.slice(2);
  for (const [i, f] of files.entries()) await page.route(`**/tests/fixtures/x${i}.pdf`, (r) => r.fulfill({ status: 200, body: readFileSync(f) }));
  await page.goto(`http://127.0.0.1:${port}/tests/browser/pages/engine-harness.html`);
  await page.waitForSelector("body[data-ready=true]", { state: "attached", timeout: 60_000 });
  for (const [i, f] of files.entries()) {
    await page.evaluate(() => { window.DUMP = true; });
    const out = await page.evaluate(async (name) => {
      const e = await window.korvia.openFixture(name);
      const texts = [];
      for (let p = 1; p <= e.pageCount; p++) { const d = await e.getTextDetails(p); texts.push(d.pageText.text); if (window.DUMP) texts.push(JSON.stringify(d.textItems.map((t) => [t.str, +t.transform[4].toFixed(2), +t.transform[5].toFixed(1), +t.width.toFixed(2), t.fontName, t.hasEOL]))); }
      return texts.join("\f");
    }, `x${i}.pdf`);
    console.log(`== ${f}\n${out}`);
  }
} finally { await browser.close(); await server.close(); }

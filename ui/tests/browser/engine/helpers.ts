// Shared set-up for the engine's browser tests.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { openPage } from "../harness";

export type { KorviaHarness } from "../pages/engine-harness";

const root = fileURLToPath(new URL("../../../..", import.meta.url));
export const fixturesDir = join(root, "ui/tests/fixtures");

export async function openEnginePage(browser: Browser): Promise<Page> {
  const page = await openPage(browser, "/tests/browser/pages/engine-harness.html");
  await page.waitForSelector("body[data-ready=true]", { state: "attached", timeout: 30_000 });
  return page;
}

/** Writes an n-page document into a temporary folder with the fixture generator. */
export function manyPageFile(n: number): string {
  const out = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), `many-${n}.pdf`);
  execFileSync("node", [join(root, "tools/fixtures/generate.mjs"), "--many", String(n), out]);
  return out;
}

/** Serves a file at /tests/fixtures/<name> for the page only, so the harness can open it. */
export async function serveFixture(page: Page, name: string, path: string): Promise<void> {
  const body = readFileSync(path);
  await page.route(`**/tests/fixtures/${name}`, (route) =>
    route.fulfill({ status: 200, contentType: "application/pdf", body }),
  );
}

/** The page text poppler extracts, for comparison. */
export function popplerText(file: string, page: number): string {
  return execFileSync("pdftotext", ["-f", String(page), "-l", String(page), join(fixturesDir, file), "-"], {
    encoding: "utf8",
  });
}

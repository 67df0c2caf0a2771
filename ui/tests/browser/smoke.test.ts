import { afterAll, beforeAll, expect, test } from "vitest";
import type { Browser } from "playwright-core";
import { launchBrowser, openPage } from "./harness";

let browser: Browser;
beforeAll(async () => { browser = await launchBrowser(); });
afterAll(async () => { await browser?.close(); });

test("pages outside the desktop host run without it", async () => {
  const page = await openPage(browser, "/tests/browser/pages/smoke.html");
  await expect.poll(() => page.textContent("#out")).toBe("host:false");
});

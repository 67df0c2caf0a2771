// Shared set-up for browser tests: one Chromium per test file, pages opened against the dev server.
import { chromium, type Browser, type Page } from "playwright-core";
import { inject } from "vitest";

const CHROMIUM = process.env.CHROMIUM_PATH ?? "/usr/bin/chromium";

// Flags that keep Chromium off the network and quiet on a machine without outside access.
const ARGS = [
  "--headless=new",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-dev-shm-usage",
];

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({ executablePath: CHROMIUM, args: ARGS, headless: true });
}

export function baseUrl(): string {
  return inject("baseUrl");
}

/** Opens a page of the dev server, e.g. "/tests/browser/pages/messages.html". */
export async function openPage(browser: Browser, path: string, options?: { width?: number; height?: number }): Promise<Page> {
  const context = await browser.newContext({
    viewport: { width: options?.width ?? 1280, height: options?.height ?? 860 },
  });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (err) => errors.push(err.message));
  await page.goto(baseUrl() + path);
  (page as Page & { errors?: string[] }).errors = errors;
  return page;
}

/** The real UI (index.html) with a fixture of tests/fixtures opened through "Open file…". */
export async function openFixtureInApp(browser: Browser, name: string, options?: { width?: number; height?: number }): Promise<Page> {
  const page = await openPage(browser, "/index.html", options);
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open file…" }).click();
  await (await chooser).setFiles([new URL(`../fixtures/${name}`, import.meta.url).pathname]);
  await page.waitForSelector(".page-tile .page-canvas.shown", { timeout: 60_000 });
  return page;
}

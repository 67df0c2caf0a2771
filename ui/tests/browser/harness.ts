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

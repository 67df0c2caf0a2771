// Set-up shared by the browser tests of the shell: one Chromium per test file, and either the shell
// test page (the shell over fake files, driven through its typed controls) or the real entry page.
import { afterAll, beforeAll, beforeEach, afterEach } from "vitest";
import type { Browser, JSHandle, Page } from "playwright-core";
import { launchBrowser, openPage } from "./harness";
import type { ShellAppControls } from "./pages/shell-app";

export type { ShellAppControls };

const SHELL_APP = "/tests/browser/pages/shell-app.html";
const DEFAULT_VIEWPORT = { width: 1280, height: 860 };

export interface FreshOptions {
  /** A recent list to find in local storage at start-up. */
  readonly recent?: unknown;
  readonly viewport?: { readonly width: number; readonly height: number };
}

export interface ShellApp {
  readonly page: Page;
  /**
   * Starts the shell afresh whatever ran before: the default window size (or the one given) and
   * colour scheme, empty local storage (or the given recent list), and a reloaded page.
   */
  fresh(options?: FreshOptions): Promise<void>;
  /** Runs `fn` in the page with the test page's controls. */
  run<R, A = undefined>(fn: (app: ShellAppControls, arg: A) => R | Promise<R>, arg?: A): Promise<R>;
  /** Opens each path in a tab, in turn; a path the test did not describe opens as a good file. */
  open(...paths: string[]): Promise<void>;
}

/** Registers the hooks for a file over the shell test page; tests call `fresh` as they need. */
export function useShellApp(): ShellApp {
  let browser: Browser | undefined;
  let page: Page | undefined;
  let controls: JSHandle<ShellAppControls> | undefined;

  const reload = async () => {
    await page!.reload();
    await page!.waitForFunction(() => "app" in window);
    await controls?.dispose();
    controls = (await page!.evaluateHandle(() => (window as unknown as { app: ShellAppControls }).app)) as JSHandle<ShellAppControls>;
  };

  beforeAll(async () => {
    browser = await launchBrowser();
    page = await openPage(browser, SHELL_APP);
  });
  afterAll(async () => {
    await browser?.close();
  });

  const kit: ShellApp = {
    get page() {
      if (!page) throw new Error("the shell page is not open yet");
      return page;
    },
    async fresh(options = {}) {
      await kit.page.setViewportSize(options.viewport ?? DEFAULT_VIEWPORT);
      await kit.page.emulateMedia({ colorScheme: "light" });
      await kit.page.evaluate((recent) => {
        localStorage.clear();
        if (recent) localStorage.setItem("korvia.recent", JSON.stringify(recent));
      }, options.recent ?? null);
      await reload();
    },
    async run(fn, arg) {
      if (!controls) throw new Error("call fresh() first");
      return controls.evaluate(fn as never, arg) as never;
    },
    async open(...paths) {
      for (const path of paths) {
        await kit.run(
          (app, p) => {
            app.files[p] ??= {};
            return app.shell.tabs.openPath(p);
          },
          path,
        );
      }
    },
  };
  return kit;
}

/** Registers the hooks for a file over the real entry page, opened anew for every test. */
export function useEntryPage(): { readonly page: Page } {
  let browser: Browser | undefined;
  let page: Page | undefined;
  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
  });
  // Each test starts the program afresh, so none depends on what another left open.
  beforeEach(async () => {
    page = await openPage(browser!, "/index.html");
  });
  afterEach(async () => {
    await page?.context().close();
    page = undefined;
  });
  return {
    get page() {
      if (!page) throw new Error("the entry page is open only during a test");
      return page;
    },
  };
}

/** Errors the page threw since it was opened. */
export function pageErrors(page: Page): readonly string[] {
  return (page as Page & { errors?: string[] }).errors ?? [];
}

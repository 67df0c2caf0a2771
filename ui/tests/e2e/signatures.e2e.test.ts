// Signatures in the real program: one typed in the Signatures dialog and saved is still in the
// saved list after the program restarts, and placing it puts a signature on the page.
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";
import { at, openMarkupBar } from "./markup-support";
import { click, drag, typeText, windowTitle } from "./reading-support";

const FIXTURE = fileURLToPath(new URL("../fixtures/markup.pdf", import.meta.url));
const CLEAN_TITLE = "markup.pdf \u2014 Korvia Viewer";
const DIALOG = '[role="dialog"]';

async function openDocument(work: string, stateHome: string): Promise<RunningApp> {
  const app = await startApp({ args: [join(work, "markup.pdf")], cwd: work, stateHome });
  await openMarkupBar(app);
  await click(app, '.markup-bar [aria-label="Signature"]');
  await waitFor(() => app.exec<boolean>(`return !!document.querySelector('${DIALOG} [aria-label="New signature"]');`), "the Signatures dialog");
  return app;
}

/** The names offered in the dialog's saved list. */
function savedNames(app: RunningApp): Promise<string[]> {
  return app.exec(`return [...document.querySelectorAll('${DIALOG} .saved-use')].map((b) => b.getAttribute("aria-label"));`);
}

/** Waits until the element is enabled, then clicks it. */
async function clickEnabled(app: RunningApp, selector: string): Promise<void> {
  await waitFor(() => app.exec<boolean>(`const el = document.querySelector(args[0]); return !!el && !el.disabled;`, selector), selector);
  await click(app, selector);
}

/**
 * Clicks a field, types into it and waits until it holds the text: the web view may take key
 * presses later than a following click, which would send the rest of the text elsewhere.
 */
async function typeInto(app: RunningApp, selector: string, text: string): Promise<void> {
  await click(app, selector);
  await typeText(app, text);
  await waitFor(() => app.exec<boolean>(`return document.querySelector(args[0])?.value === args[1];`, selector, text), `"${text}" in ${selector}`);
}

describe("saved signatures", () => {
  let work: string;
  let stateHome: string;
  let app: RunningApp | undefined;

  beforeAll(() => {
    work = mkdtempSync(join(tmpdir(), "korvia-e2e-signatures-"));
    stateHome = join(work, "state");
    copyFileSync(FIXTURE, join(work, "markup.pdf"));
  });

  afterAll(async () => {
    await app?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("saves a typed signature that the saved list still holds after a restart", async () => {
    app = await openDocument(work, stateHome);
    expect(await savedNames(app)).toEqual([]);
    await click(app, `${DIALOG} [role="tab"][id$="-trigger-type"]`);
    await waitFor(() => app!.exec<boolean>(`return !!document.querySelector('${DIALOG} input[aria-label="Your name"]');`), "the Type editor");
    await typeInto(app, `${DIALOG} input[aria-label="Your name"]`, "Ann Lee");
    await typeInto(app, `${DIALOG} input[aria-label="Name"]`, "Mine");
    await clickEnabled(app, `${DIALOG} .button.primary`);
    await waitFor(async () => (await savedNames(app!)).includes("Use Mine"), "the saved signature in the list");
    await app.close();
    app = undefined;

    app = await openDocument(work, stateHome);
    await waitFor(async () => (await savedNames(app!)).length > 0, "the saved list after the restart");
    expect(await savedNames(app)).toEqual(["Use Mine"]);
  });

  it("places the saved signature on the page", async () => {
    const running = app!;
    await click(running, `${DIALOG} .saved-use[aria-label="Use Mine"]`);
    await waitFor(() => running.exec<boolean>(`return !document.querySelector('${DIALOG}');`), "the dialog to close");
    await drag(running, await at(running, 300, 300), []);
    const drawn = await waitFor(
      () =>
        running.exec<number>(`
          const g = document.querySelector('.page-tile[data-page="1"] .markup-layer > svg g[data-kind="signature"]');
          const length = g ? [...g.querySelectorAll("path")].reduce((n, p) => n + (p.getAttribute("d") || "").length, 0) : 0;
          return length > 0 && length;`),
      "the placed signature drawn",
      20000,
    );
    // "Ann Lee" in a script face is hundreds of outline commands.
    expect(drawn).toBeGreaterThan(500);
    await waitFor(async () => windowTitle(running) !== CLEAN_TITLE, "the unsaved mark");
  });
});

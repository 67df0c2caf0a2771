// Printing in the real program to a real print system: Ctrl+P opens GTK's print dialog, driven with
// real key events; a private cupsd's cups-pdf queue (the default printer) receives the sheets as a
// PDF file that poppler's tools read back.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sheetCount } from "../browser/print/sheets";
import { startApp, waitFor, type RunningApp } from "./harness";
import { barsPerSheet, cupsMissing, startPrivateCups, writeBarredPdf, writeBusyPdf, type PrivateCups } from "./print-support";
import { click, focusDocument, press, waitForDocument } from "./reading-support";

const missing = cupsMissing();

/** The print dialog's window, once it is shown. */
function printDialog(app: RunningApp): Promise<string> {
  return waitFor(
    async () => spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Print$"], { env: app.env, encoding: "utf8" }).stdout.trim() || false,
    "the print dialog",
    30000,
  );
}

function dialogGone(app: RunningApp, timeoutMs = 30000): Promise<boolean> {
  return waitFor(
    async () => spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Print$"], { env: app.env }).status !== 0,
    "the print dialog to close",
    timeoutMs,
  );
}

/** Keys for the dialog: focus its window first, so the keys reach GTK and not the web view. */
function dialogKeys(app: RunningApp, dialog: string, ...keys: string[]): void {
  execFileSync("xdotool", ["windowfocus", "--sync", dialog], { env: app.env });
  execFileSync("xdotool", ["key", "--delay", "100", ...keys], { env: app.env });
}

/** Presses Return in the dialog until it closes: "Print" stays unavailable until GTK has listed the queue and selected it. */
function confirmDialog(app: RunningApp, dialog: string): Promise<boolean> {
  return waitFor(
    async () => {
      dialogKeys(app, dialog, "Return");
      return dialogGone(app, 3000).catch(() => false);
    },
    "the dialog to print",
    90000,
  );
}

/**
 * For the describe block it is called in: a private cupsd, and the program started on the document
 * `write` makes in a temporary folder, with `env` (given that folder) added to its environment.
 */
function printingApp(write: (path: string) => Promise<void>, env: (work: string) => Record<string, string> = () => ({})) {
  const running = {} as { work: string; cups: PrivateCups; app: RunningApp };
  beforeAll(async () => {
    running.cups = await startPrivateCups();
    running.work = mkdtempSync(join(tmpdir(), "korvia-e2e-print-"));
    const file = join(running.work, "document.pdf");
    await write(file);
    running.app = await startApp({ args: [file], cwd: running.work, env: { ...running.cups.env, ...env(running.work) } });
    await waitForDocument(running.app);
  });
  afterAll(async () => {
    await running.app?.close();
    await running.cups?.stop();
    if (running.work) rmSync(running.work, { recursive: true, force: true });
  });
  return running;
}

describe.skipIf(missing !== null)("printing to a CUPS printer", () => {
  const running = printingApp((path) => writeBarredPdf(path, 3));

  // The queue's pipeline (cups-filters and ghostscript) can take a while on a busy machine.
  it("Cancel in the dialog prints nothing; pages “3-1” typed in it reach the printer as sheets 3, 2, 1", { timeout: 300_000 }, async () => {
    const { app, cups } = running;
    await focusDocument(app);
    await press(app, "ctrl+p");
    dialogKeys(app, await printDialog(app), "alt+c");
    await dialogGone(app);

    // The program prints again after a cancelled dialog.
    await focusDocument(app);
    await press(app, "ctrl+p");
    const dialog = await printDialog(app);
    // Alt+E is the "Pages:" choice's mnemonic: it selects the choice and focuses its field; Return
    // in the field prints.
    dialogKeys(app, dialog, "alt+e");
    execFileSync("xdotool", ["type", "--delay", "50", "3-1"], { env: app.env });
    await confirmDialog(app, dialog);
    const [printed] = await cups.printedFiles(1, 240_000);
    // One job only: the cancelled dialog sent nothing to the printer.
    expect(cups.jobs()).toHaveLength(1);
    // The queue's pipeline turns text into outlines: page n is told by its n bars.
    expect(barsPerSheet(printed!)).toEqual([3, 2, 1]);
    await waitFor(() => app.exec<boolean>(`return !document.querySelector(".print-progress");`), "the progress dialog to close");
  });
});

describe.skipIf(missing !== null)("cancelling a print under way", () => {
  const running = printingApp((path) => writeBusyPdf(path, 200));

  const progressDetail = () => running.app.exec<string | null>(`return document.querySelector(".print-progress-detail")?.textContent ?? null;`);

  it("Cancel in the progress dialog withdraws the job from the printer and the window is usable again", { timeout: 300_000 }, async () => {
    const { app, cups } = running;
    await focusDocument(app);
    await press(app, "ctrl+p");
    await confirmDialog(app, await printDialog(app));

    // Sheets are on their way: the worker has reported one and the printer holds an open job.
    const underWay = await waitFor(async () => {
      const detail = await progressDetail();
      return detail !== null && /^Page [1-9]\d* of 200$/.test(detail) && detail;
    }, "the first sheets to reach the printer", 120_000);
    expect(cups.unfinishedJobs()).toHaveLength(1);

    await click(app, ".print-progress .button");
    await waitFor(async () => (await progressDetail()) === null, "the progress dialog to close", 60_000);
    // The job ended without being printed: nothing is left waiting and the queue wrote no file.
    await waitFor(async () => cups.unfinishedJobs().length === 0, "the job to end", 60_000);
    expect(cups.jobs()).toHaveLength(1);
    expect(cups.writtenFiles()).toEqual([]);
    expect(underWay).not.toBe("Page 200 of 200");
    // A cancelled print is silent, and the next Ctrl+P opens the dialog again.
    expect(await app.exec<string>(`return document.querySelector(".toast")?.textContent ?? "";`)).toBe("");
    await focusDocument(app);
    await press(app, "ctrl+p");
    dialogKeys(app, await printDialog(app), "alt+c");
    await dialogGone(app);
  });
});

describe.skipIf(missing !== null)("printing where poppler cannot be loaded", () => {
  // An empty file under the library's name, found first: loading poppler fails as it does where
  // the library is broken, so native printing is unavailable and the web view prints instead.
  const running = printingApp(
    (path) => writeBarredPdf(path, 3),
    (work) => {
      const broken = join(work, "broken-libs");
      mkdirSync(broken);
      writeFileSync(join(broken, "libpoppler-glib.so.8"), "");
      return { LD_LIBRARY_PATH: broken };
    },
  );

  it("Ctrl+P lays the pages out for the web view's print dialog, and the printer receives one sheet per page", { timeout: 300_000 }, async () => {
    const { app, cups } = running;
    expect(await app.exec<unknown>(`return (await fetch("ipc://localhost/native_print_available", { method: "POST", headers: { "content-type": "application/json" }, body: "{}" })).json();`)).toBe(false);
    await focusDocument(app);
    await press(app, "ctrl+p");
    const dialog = await printDialog(app);
    // The sheets are laid out before the dialog opens.
    expect(await app.exec<number>(`return document.querySelectorAll("#print-root > .print-sheet").length;`)).toBe(3);
    await confirmDialog(app, dialog);
    const [printed] = await cups.printedFiles(1, 240_000);
    // One sheet per page. What is on each sheet is not checked here yet: WebKitGTK lays the sheets
    // out against the window rather than the paper (100vh and the orientation queries follow the
    // window), so upright pages come out turned and in the top half of the paper.
    expect(sheetCount(printed!)).toBe(3);
    // Printing over, the layout is cleaned up.
    await waitFor(() => app.exec<boolean>(`return !document.getElementById("print-root");`), "the print layout to be removed");
  });
});

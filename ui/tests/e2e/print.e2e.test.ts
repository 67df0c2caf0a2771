// Printing in the real program to a real print system: Ctrl+P opens GTK's print dialog, driven with
// real key events; a private cupsd's cups-pdf queue (the default printer) receives the sheets as a
// PDF file that poppler's tools read back.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { halfBlackPdf, inkMatches, sheetInk, sheetSizes, type SheetInk } from "../browser/print/sheets";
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
      try {
        dialogKeys(app, dialog, "Return");
      } catch {
        // The dialog closed after the last check, before these keys: the next check sees it gone.
      }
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
  // Letter upright, then Letter across, each with its left half black.
  const running = printingApp(
    (path) =>
      halfBlackPdf(path, [
        [612, 792],
        [792, 612],
      ]),
    (work) => {
      const broken = join(work, "broken-libs");
      mkdirSync(broken);
      writeFileSync(join(broken, "libpoppler-glib.so.8"), "");
      return { LD_LIBRARY_PATH: broken };
    },
  );

  it("Ctrl+P lays the pages out for the paper chosen in the dialog, and the printer receives them upright or turned to fit", { timeout: 300_000 }, async () => {
    const { app, cups } = running;
    expect(await app.exec<unknown>(`return (await fetch("ipc://localhost/native_print_available", { method: "POST", headers: { "content-type": "application/json" }, body: "{}" })).json();`)).toBe(false);
    const layoutGone = () => waitFor(() => app.exec<boolean>(`return !document.getElementById("print-root");`), "the print layout to be removed");
    // Ctrl+P draws the pages at 300 dpi, which takes a while on a busy machine; the sheets are
    // laid out before the dialog opens.
    const printLaidOut = async () => {
      await focusDocument(app);
      await press(app, "ctrl+p");
      await waitFor(
        () => app.exec<boolean>(`return document.querySelectorAll("body > #print-root > .print-sheet").length === 2;`),
        "the sheets to be laid out",
        120_000,
      );
      return printDialog(app);
    };
    // Cancel in the dialog prints nothing and still removes the layout.
    dialogKeys(app, await printLaidOut(), "alt+c");
    await dialogGone(app);
    await layoutGone();

    await confirmDialog(app, await printLaidOut());
    const [printed] = await cups.printedFiles(1, 240_000);
    expect(cups.jobs()).toHaveLength(1);

    // The queue's paper, A4 upright: 210 × 297 mm is 595.28 × 841.89 pt, 8.27 × 11.69 in.
    expect(sheetSizes(printed!).map(({ width, height, rotation }) => [Math.round(width), Math.round(height), rotation])).toEqual([
      [595, 842, 0],
      [595, 842, 0],
    ]);
    // Inside the 0.2 in margins A4 leaves 7.87 × 11.29 in. Letter (8.5 × 11 in) fits at
    // 7.87 / 8.5 = 0.9256, as 7.87 × 10.18 in, centred: 0.2 in from the sides and
    // (11.69 − 10.18) / 2 = 0.76 in from top and bottom. The upright page's black half is the
    // sheet's left half (to 0.2 + 7.87 / 2 = 4.13 in). The page across takes the same box turned a
    // quarter counter-clockwise, so its left half lies at the bottom, from 0.76 + 10.18 / 2 = 5.85 in.
    const want: SheetInk[] = [
      { left: 0.2, top: 0.76, right: 4.13, bottom: 10.94, width: 8.27, height: 11.69 },
      { left: 0.2, top: 5.85, right: 8.07, bottom: 10.94, width: 8.27, height: 11.69 },
    ];
    const got = sheetInk(printed!);
    expect(got.length).toBe(2);
    got.forEach((ink, index) => expect(inkMatches(ink, want[index]!), `sheet ${index + 1}: ${JSON.stringify(ink)}`).toBe(true));
    // Printing over, the layout is cleaned up.
    await layoutGone();
  });
});
